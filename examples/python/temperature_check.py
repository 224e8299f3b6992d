#!/usr/bin/python3
"""A temperature-simulation check: a type K thermocouple simulated on the main terminals and a
Pt100 resistance thermometer on the main and aux terminals (four-wire), each measured by the
multimeter and compared with the sensor's reference values.

    PYTHONPATH=build/python /usr/bin/python3 examples/python/temperature_check.py

Without --unit and --meter it runs on the simulated unit and meter. Cold-junction compensation
is off (a settings file of the example's own says so, unless --settings names another), so the
terminals carry the thermocouple's voltage against a 0 degC junction. Exits with 1 when a value
is out of tolerance. Leaving, the calibrator's outputs are switched off, also on Ctrl+C.
"""

import argparse
import os
import sys
import tempfile
from typing import NamedTuple

import tavix

# Type K thermocouple voltages against a 0 degC junction (ITS-90 reference tables), in mV; the
# tolerance is about 0.25 degC.
TYPE_K_MV = {0: 0.000, 100: 4.096, 200: 8.138, 500: 20.644, 1000: 41.276}
TYPE_K_TOLERANCE_MV = 0.01
# Pt100 resistances (IEC 60751), in ohms; the tolerance is about 0.13 degC.
PT100_OHMS = {-50: 80.306, 0: 100.000, 100: 138.506, 400: 247.092}
PT100_TOLERANCE_OHMS = 0.05
# How far the driver's own read-back may be from the temperature set.
READ_BACK_TOLERANCE_DEGC = 0.01

THERMOCOUPLE_RANGE = 2  # up to about 220 mV
PRT_RANGE = 3  # up to about 420 ohms


class Sensor(NamedTuple):
    function: int
    range: int
    terminal: int
    table: int
    meter_function: int
    scale: float  # meter reading to the reference's unit
    heading: tuple  # the temperature column's and the meter column's titles
    digits: int  # decimals of the meter column
    references: dict  # degC -> value in the reference's unit
    tolerance: float


THERMOCOUPLE = Sensor(tavix.Function.THERMOCOUPLE_SIMULATION, THERMOCOUPLE_RANGE,
                      tavix.Terminal.MAIN, tavix.TemperatureTable.TYPE_K, tavix.MeterFunction.DCV,
                      1000, ("type K degC", "meter mV"), 4, TYPE_K_MV, TYPE_K_TOLERANCE_MV)
RESISTANCE_THERMOMETER = Sensor(tavix.Function.PRT_SIMULATION, PRT_RANGE,
                                tavix.Terminal.MAIN_AND_AUX, tavix.TemperatureTable.PRT,
                                tavix.MeterFunction.RES_4WIRE, 1, ("Pt100 degC", "meter ohm"), 3,
                                PT100_OHMS, PT100_TOLERANCE_OHMS)


def check_sensor(cal, dmm, sensor):
    """Sets each temperature of `sensor`, reads the terminals with the meter and tells whether
    every reading and every read-back is within its tolerance."""
    worst = 0.0
    good = True
    terminal = cal.select(sensor.function, range=sensor.range, terminal=sensor.terminal)
    cal.set_attribute(sensor.table, terminal)
    dmm.set_function(sensor.meter_function)
    print(f"{sensor.heading[0]:>11} {'read back':>10} {sensor.heading[1]:>10} {'reference':>10}")
    for degc, reference in sensor.references.items():
        back = cal.set_output(degc, terminal)
        reading = dmm.read() * sensor.scale
        worst = max(worst, abs(reading - reference))
        good = good and abs(back - degc) <= READ_BACK_TOLERANCE_DEGC
        print(f"{degc:11.1f} {back:10.3f} {reading:10.{sensor.digits}f} {reference:10.3f}")
    cal.off(terminal)
    return good and worst <= sensor.tolerance


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unit", help="the calibrator's serial device (default: simulated)")
    parser.add_argument("--meter", help="the multimeter's serial device (default: simulated)")
    parser.add_argument("--settings", help="the calibrator's settings file")
    args = parser.parse_args()
    if (args.unit is None) != (args.meter is None):
        parser.error("give both --unit and --meter, or neither")
    simulate = args.unit is None

    with tempfile.TemporaryDirectory() as folder:
        settings = args.settings
        if settings is None:
            settings = os.path.join(folder, "TavixPlus.ini")
            with open(settings, "w") as f:
                f.write("[CJC]\nCJC ON=0\nOffset=0\n")
        with tavix.Calibrator(simulate=simulate, device=args.unit, settings=settings) as cal, \
                tavix.Multimeter(simulate=simulate, device=args.meter) as dmm:
            results = {
                "thermocouple": check_sensor(cal, dmm, THERMOCOUPLE),
                "resistance thermometer": check_sensor(cal, dmm, RESISTANCE_THERMOMETER),
            }
    for name, good in results.items():
        print(f"{name}: {'within tolerance' if good else 'OUT OF TOLERANCE'}")
    return 0 if all(results.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
