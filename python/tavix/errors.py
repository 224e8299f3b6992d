"""The exceptions of the tavix package.

A call that the control refuses as a call (a member it does not have, the wrong number or type of
arguments, a property it will not write) raises an AutomationError carrying the automation
error's number; each kind is also the Python exception a Python programmer expects for it
(AttributeError, TypeError, OverflowError). A call the control runs but that fails answers with
a result code; the Calibrator and Multimeter classes raise ResultError for those.
"""


class TavixError(Exception):
    """Every exception raised by the tavix package."""


class AutomationError(TavixError):
    """A call refused by the control or its dispatch, with the automation error's number."""

    def __init__(self, number, description="", where=""):
        self.number = number
        self.description = description
        self.where = where
        text = f"Error {number}: {description}" if description else f"Error {number}"
        super().__init__(f"{where}: {text}" if where else text)


class MemberNotFoundError(AutomationError, AttributeError):
    """438: the control has no member of that name."""


class ArgumentError(AutomationError, TypeError):
    """13, 449, 450: an argument of the wrong type, missing, or one too many."""


class ArgumentOverflowError(AutomationError, OverflowError):
    """6: a number too large for the parameter's type."""


class ReadOnlyPropertyError(AutomationError, AttributeError):
    """382, 387: a property that cannot be written (or a method assigned to)."""


class CannotCreateError(AutomationError):
    """429: the control cannot be created."""


class ControlEndedError(TavixError, RuntimeError):
    """The control has ended: it was closed, or its context was left."""


class WrongThreadError(TavixError, RuntimeError):
    """A control is used only on the thread that created it."""


class ResultError(TavixError):
    """A method answered with a result code other than 0; `text` is the control's own
    translation of the code."""

    def __init__(self, member, code, text):
        self.member = member
        self.code = code
        self.text = text
        super().__init__(f"{member} answered {code}: {text}")


_BY_NUMBER = {
    6: ArgumentOverflowError,
    13: ArgumentError,
    449: ArgumentError,
    450: ArgumentError,
    438: MemberNotFoundError,
    382: ReadOnlyPropertyError,
    387: ReadOnlyPropertyError,
    429: CannotCreateError,
}


def exception_for(number):
    """The exception class for automation error `number`."""
    return _BY_NUMBER.get(number, AutomationError)
