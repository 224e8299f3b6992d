"""The calibrator for everyday use: connect and start the unit, choose a function and range on a
terminal, set and read the output, ramp with a stop callback, switch off."""

from .codes import Function, Terminal
from .instrument import Instrument
from ._tavix import Control


class Calibrator(Instrument):
    """The Tavix Plus calibrator through its driver control.

    Calibrator(simulate=False, device=None, settings=None, *, start=True, silent=True,
               virtual_time=False)

    The first four are those of Control (simulate: the in-process simulated unit). With `start`
    the unit is connected and started up at once (silently unless `silent` is False). Every
    method raises ResultError, with the driver's own text, when the driver answers with a code
    other than 0.

    Used as a context manager, leaving the block always switches every output off and ends the
    control, also on an exception or Ctrl+C::

        with tavix.Calibrator(simulate=True) as cal:
            cal.select(tavix.Function.DC_VOLTS, range=4)
            cal.set_output(10.0)

    `control` is the driver control itself, for every other member.
    """

    PROGID = "PrjKVTavixPlus.KVTavixPlus"

    def __init__(self, simulate=False, device=None, settings=None, *, start=True, silent=True,
                 virtual_time=False):
        self.control = Control(self.PROGID, simulate=simulate, device=device, settings=settings,
                               virtual_time=virtual_time)
        if start:
            try:
                self.start(silent=silent)
            except BaseException:
                self.close()
                raise

    def error_text(self, code):
        """The driver's text for result code `code`."""
        return self.control.TranslateErrorCode(code).SDesc

    def start(self, silent=True):
        """Connects to the unit and starts it up."""
        self._check("Connect")
        self._check("StartupUnit", silent)

    def default_terminal(self, function):
        """The terminal a function goes to when none is named."""
        return Terminal(self._check("FunctionGetDefaultTerminal", function).TermCode)

    def select(self, function, range=None, terminal=None):
        """Selects `function` on `terminal` (its default terminal when None) and, if given,
        the range; returns the terminal."""
        if terminal is None:
            terminal = self.default_terminal(function)
        self._check("TerminalSetFunction", terminal, function)
        if range is not None:
            self._check("TerminalSetRange", terminal, range)
        return Terminal(terminal)

    def function(self, terminal=Terminal.MAIN):
        """The function selected on `terminal`."""
        code = self._check("TerminalGetFunction", terminal).FuncCode
        return Function(code) if code in Function._value2member_map_ else code

    def set_range(self, range, terminal=Terminal.MAIN):
        """Selects a range of the terminal's function (only at zero output)."""
        self._check("TerminalSetRange", terminal, range)

    def set_output(self, value, terminal=Terminal.MAIN, *, ramp=True, show_ramp=False):
        """Sets the output (volts, amperes, ohms, hertz, or degrees Celsius for the temperature
        functions); high voltage and high current ramp in steps. Returns the output produced."""
        self._check("TerminalSetOutput", terminal, float(value), ramp, show_ramp)
        return self.output(terminal)

    def output(self, terminal=Terminal.MAIN):
        """The output the terminal produces."""
        return self._check("TerminalGetOutput", terminal).fdOutput

    def ramp(self, value, terminal=Terminal.MAIN, *, stop=None, show_ramp=False):
        """Sets the output with ramping, asking `stop()` between the steps of a ramp up: when it
        answers True (or raises, or Ctrl+C is pressed) the output goes to zero at once, the
        terminal is switched off, and ResultError 61 (or the exception) is raised."""
        previous = self.control.stop_request
        self.control.stop_request = stop
        try:
            return self.set_output(value, terminal, ramp=True, show_ramp=show_ramp)
        finally:
            self.control.stop_request = previous

    def set_frequency(self, hertz, terminal=Terminal.MAIN):
        """Sets the AC frequency (kept within what the function allows)."""
        self._check("TerminalSetACFreq", terminal, float(hertz))
        return self._check("TerminalGetACFreq", terminal).fdACFreq

    def set_attribute(self, value, terminal=Terminal.MAIN):
        """Sets the terminal's first attribute (the conversion table of the temperature
        functions, see TemperatureTable)."""
        self._check("TerminalSetAttrib1", terminal, float(value))

    def off(self, terminal=None):
        """Ramps `terminal` (every terminal when None) to zero and releases its function."""
        if terminal is None:
            self._check("TerminalsAllOff", False)
        else:
            self._check("TerminalOff", terminal, False)

    def _switch_off(self):
        # Its answer does not matter: ending the control shuts the unit down as well.
        self.control.TerminalsAllOff(False)
