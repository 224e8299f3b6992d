"""The reference multimeter (HP34401A) for everyday use: open, choose a function and range,
read."""

from .codes import MeterFunction
from .instrument import Instrument
from ._tavix import Control

# SetRange's range options.
_RANGE_VALUE = 2
_RANGE_AUTO = 3


class Multimeter(Instrument):
    """The HP34401A multimeter through the DMM control.

    Multimeter(simulate=False, device=None, settings=None, *, start=True, virtual_time=False)

    The first four are those of Control (simulate: the in-process simulated multimeter, its
    leads on the main terminals of the simulated unit made last).
    With `start` the port is opened and the meter initialised at once. Answers end at their line
    feed (the control's LineFeedTerminated), as the HP34401A ends every answer. Every method
    raises ResultError, with the control's own text, on a code other than 0.

    Used as a context manager, leaving the block always closes the port and ends the control,
    also on an exception or Ctrl+C.
    """

    PROGID = "DMMControllers.DMMControl"

    def __init__(self, simulate=False, device=None, settings=None, *, start=True,
                 virtual_time=False):
        self.control = Control(self.PROGID, simulate=simulate, device=device, settings=settings,
                               virtual_time=virtual_time)
        try:
            self.control.LineFeedTerminated = True
            if start:
                self.start()
        except BaseException:
            self.close()
            raise

    def error_text(self, code):
        """The control's text for result code `code`."""
        return self.control.TranslateError(code)

    def start(self):
        """Opens the port and initialises the meter."""
        self._check("CommOpen")
        self._check("InitialiseDMM")

    def set_function(self, function):
        """Chooses what the meter measures (MeterFunction)."""
        self._check("SetFunction", function)

    def set_range(self, value=None):
        """Sets the range for `value`, or autoranging when None."""
        if value is None:
            self._check("SetRange", _RANGE_AUTO, 0.0)
        else:
            self._check("SetRange", _RANGE_VALUE, float(value))

    def read(self):
        """Takes one reading and returns it."""
        return self._check("TakeReading").fdReading

    def measure(self, function):
        """Chooses `function` and takes one reading."""
        self.set_function(function)
        return self.read()

    def _switch_off(self):
        # The control leaves its port open when it ends.
        self.control.CommClose()


__all__ = ["Multimeter", "MeterFunction"]
