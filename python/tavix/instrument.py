"""What the everyday instrument classes share: one control, ended by close() whatever happens,
and every result code other than 0 raised with the control's own text."""

from .errors import ResultError


class Instrument:
    """The base of Calibrator and Multimeter. A subclass gives `error_text(code)` and `_switch_off()`
    (what must happen before the control ends); `control` is the control itself."""

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __repr__(self):
        return f"<tavix.{type(self).__name__} {self.control!r}>"

    def _check(self, member, *args):
        answer = getattr(self.control, member)(*args)
        code = answer[0] if isinstance(answer, tuple) else answer
        if code:
            raise ResultError(member, code, self.error_text(code))
        return answer

    def close(self):
        """Makes the instrument safe and ends the control; nothing when it has ended already.
        A Ctrl+C meanwhile waits until both are done."""
        if self.control.closed:
            return
        self.control.interrupts_held = True
        try:
            self._switch_off()
        finally:
            self.control.close()

    @property
    def closed(self):
        return self.control.closed
