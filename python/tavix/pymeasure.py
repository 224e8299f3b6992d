"""PyMeasure instruments for the calibrator's main outputs, so that the calibrator takes part in a
PyMeasure procedure like any other source. Importing this module needs PyMeasure (Debian:
python3-pymeasure).

    from tavix.pymeasure import DCVoltageSource

    source = DCVoltageSource(simulate=True)
    source.voltage = 1.5          # picks the range, at zero output when it changes
    source.shutdown()             # output off, function released, control ended

Each instrument selects its function on the function's default terminal (or `terminal`) of a
Calibrator it makes itself, or of one it is given (which it then leaves open on shutdown). The
output value is a property in the function's unit; the range is the lowest whose full scale holds
the value.
"""

try:
    from pymeasure.adapters import Adapter
    from pymeasure.instruments import Instrument
except ImportError as missing:
    raise ImportError("tavix.pymeasure needs PyMeasure (Debian: python3-pymeasure)") from missing

from .calibrator import Calibrator
from .codes import Function


class CalibratorAdapter(Adapter):
    """Stands where PyMeasure expects an adapter. The calibrator takes no text commands: it is
    driven through its control, so writing and reading raise."""

    def __init__(self, calibrator):
        super().__init__()
        self.calibrator = calibrator

    def write(self, command):
        raise NotImplementedError("the calibrator takes no text commands; use the instrument's "
                                  "properties or its calibrator")

    def read(self):
        raise NotImplementedError("the calibrator sends no text; use the instrument's "
                                  "properties or its calibrator")

    def __repr__(self):
        return f"<CalibratorAdapter {self.calibrator!r}>"


class CalibratorOutput(Instrument):
    """One output function of the calibrator on one terminal.

    CalibratorOutput(calibrator=None, *, simulate=False, device=None, settings=None,
                     terminal=None, name=None, virtual_time=False)
    """

    function = None
    # (range code, largest magnitude it produces), lowest first.
    ranges = ()
    unit = ""

    def __init__(self, calibrator=None, *, simulate=False, device=None, settings=None,
                 terminal=None, name=None, virtual_time=False):
        self._owns = calibrator is None
        if self._owns:
            calibrator = Calibrator(simulate=simulate, device=device, settings=settings,
                                    virtual_time=virtual_time)
        self.calibrator = calibrator
        try:
            super().__init__(CalibratorAdapter(calibrator),
                             name or f"Tavix Plus {Function(self.function).name}",
                             includeSCPI=False)
            self.terminal = calibrator.select(self.function, terminal=terminal)
        except BaseException:
            if self._owns:
                calibrator.close()
            raise
        self._range = None

    def _range_for(self, value):
        for code, full_scale in self.ranges:
            if abs(value) <= full_scale:
                return code
        raise ValueError(f"{value} {self.unit} is beyond the largest range "
                         f"({self.ranges[-1][1]} {self.unit})")

    @property
    def value(self):
        """The output produced, in the function's unit."""
        return self.calibrator.output(self.terminal)

    @value.setter
    def value(self, value):
        code = self._range_for(float(value))
        if code != self._range:
            # The range changes only at zero output.
            if self._range is not None:
                self.calibrator.set_output(0.0, self.terminal)
            self.calibrator.set_range(code, self.terminal)
            self._range = code
        self.calibrator.set_output(float(value), self.terminal)

    def disable(self):
        """Output to zero; the function stays selected."""
        if self._range is not None:
            self.calibrator.set_output(0.0, self.terminal)

    def shutdown(self):
        """Output off and the function released; ends the calibrator it made itself."""
        if self.calibrator.closed:
            super().shutdown()
            return
        try:
            self.calibrator.off(self.terminal)
        finally:
            if self._owns:
                self.calibrator.close()
            super().shutdown()


class DCVoltageSource(CalibratorOutput):
    """DC volts, two-wire, on the main terminals."""

    function = Function.DC_VOLTS
    ranges = ((1, 0.022), (2, 0.22), (3, 2.2), (4, 22.0))
    unit = "V"

    voltage = CalibratorOutput.value


class ACVoltageSource(CalibratorOutput):
    """AC volts, two-wire, with its frequency."""

    function = Function.AC_VOLTS
    ranges = ((1, 0.022), (2, 0.22), (3, 2.2), (4, 22.0))
    unit = "V"

    voltage = CalibratorOutput.value

    @property
    def frequency(self):
        """The AC frequency in hertz."""
        return self.calibrator.control.TerminalGetACFreq(self.terminal).fdACFreq

    @frequency.setter
    def frequency(self, hertz):
        self.calibrator.set_frequency(hertz, self.terminal)


class DCCurrentSource(CalibratorOutput):
    """DC low current."""

    function = Function.DC_LOW_CURRENT
    ranges = ((1, 222e-6), (2, 2.22e-3), (3, 22.2e-3), (4, 222e-3))
    unit = "A"

    current = CalibratorOutput.value


class ResistanceSource(CalibratorOutput):
    """Passive resistance, two-wire."""

    function = Function.RESISTANCE
    ranges = ((1, float("inf")),)
    unit = "ohm"

    resistance = CalibratorOutput.value


__all__ = [
    "ACVoltageSource",
    "CalibratorAdapter",
    "CalibratorOutput",
    "DCCurrentSource",
    "DCVoltageSource",
    "ResistanceSource",
]
