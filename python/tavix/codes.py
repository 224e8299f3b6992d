"""The calibrator's function and terminal codes and the multimeter's function codes, as the
controls number them."""

from enum import IntEnum


class Function(IntEnum):
    """Calibrator functions (TerminalSetFunction)."""

    NONE = 0
    DC_VOLTS = 1
    DC_VOLTS_4WIRE = 2
    DC_HIGH_VOLTS = 3
    AC_VOLTS = 4
    AC_VOLTS_4WIRE = 5
    AC_HIGH_VOLTS = 6
    DC_LOW_CURRENT = 7
    DC_2A_CURRENT = 8
    DC_20A_CURRENT = 9
    AC_LOW_CURRENT = 10
    AC_2A_CURRENT = 11
    AC_20A_CURRENT = 12
    RESISTANCE = 13
    RESISTANCE_4WIRE = 14
    ACTIVE_RESISTANCE = 15
    ACTIVE_RESISTANCE_4WIRE = 16
    CAPACITANCE = 17
    INDUCTANCE = 18
    FREQUENCY = 19
    PERIOD = 20
    AMPLITUDE = 21
    AMPLITUDE_HV = 22
    AMPLITUDE_50R = 23
    GIGAHERTZ_SWEEP = 24
    DMM_VOLTS_RESISTANCE = 25
    DMM_CURRENT = 26
    CAL_DC_VOLTS = 27
    PRT_SIMULATION = 28
    THERMOCOUPLE_SIMULATION = 29
    FREQUENCY_100MHZ = 30
    PERIOD_100MHZ = 31
    AC_VOLTS_HI_FREQ = 32


class Terminal(IntEnum):
    """Calibrator output terminals."""

    MAIN = 1
    AUX = 2
    MAIN_AND_AUX = 3
    HIGH_CURRENT = 4
    DMM_4 = 5
    FREQUENCY_BNC = 6
    AMPLITUDE_BNC = 7
    GIGAHERTZ_SWEEP_BNC = 8
    DMM = 9
    AC_HI_FREQ = 10


class TemperatureTable(IntEnum):
    """Conversion tables of the temperature functions, chosen by the terminal's Attrib1."""

    PRT = 1
    TYPE_B = 2
    TYPE_E = 3
    TYPE_J = 4
    TYPE_K = 5
    TYPE_N = 6
    TYPE_R = 7
    TYPE_S = 8
    TYPE_T = 9


class MeterFunction(IntEnum):
    """Multimeter functions (SetFunction)."""

    DCV = 0
    DCV_RATIO = 1
    ACV = 2
    DCI = 3
    ACI = 4
    RES = 5
    RES_4WIRE = 6
    FREQUENCY = 7
    PERIOD = 8
    CONTINUITY = 9
    DIODE = 10


# The calibrator's result code for an output the user (or the program) stopped.
USER_ABORTED_OUTPUT = 61
