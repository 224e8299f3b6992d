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


def thermocouple(cal, dmm):
    worst = 0.0
    good = True
    terminal = cal.select(tavix.Function.THERMOCOUPLE_SIMULATION, range=THERMOCOUPLE_RANGE,
                          terminal=tavix.Terminal.MAIN)
    cal.set_attribute(tavix.TemperatureTable.TYPE_K, terminal)
    dmm.set_function(tavix.MeterFunction.DCV)
    print(f"{'type K degC':>11} {'read back':>10} {'meter mV':>10} {'reference':>10}")
    for degc, reference in TYPE_K_MV.items():
        back = cal.set_output(degc, terminal)
        millivolts = dmm.read() * 1000
        worst = max(worst, abs(millivolts - reference))
        good = good and abs(back - degc) <= READ_BACK_TOLERANCE_DEGC
        print(f"{degc:11.1f} {back:10.3f} {millivolts:10.4f} {reference:10.3f}")
    cal.off(terminal)
    return good and worst <= TYPE_K_TOLERANCE_MV


def resistance_thermometer(cal, dmm):
    worst = 0.0
    good = True
    terminal = cal.select(tavix.Function.PRT_SIMULATION, range=PRT_RANGE,
                          terminal=tavix.Terminal.MAIN_AND_AUX)
    cal.set_attribute(tavix.TemperatureTable.PRT, terminal)
    dmm.set_function(tavix.MeterFunction.RES_4WIRE)
    print(f"{'Pt100 degC':>11} {'read back':>10} {'meter ohm':>10} {'reference':>10}")
    for degc, reference in PT100_OHMS.items():
        back = cal.set_output(degc, terminal)
        ohms = dmm.read()
        worst = max(worst, abs(ohms - reference))
        good = good and abs(back - degc) <= READ_BACK_TOLERANCE_DEGC
        print(f"{degc:11.1f} {back:10.3f} {ohms:10.3f} {reference:10.3f}")
    cal.off(terminal)
    return good and worst <= PT100_TOLERANCE_OHMS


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
                "thermocouple": thermocouple(cal, dmm),
                "resistance thermometer": resistance_thermometer(cal, dmm),
            }
    for name, good in results.items():
        print(f"{name}: {'within tolerance' if good else 'OUT OF TOLERANCE'}")
    return 0 if all(results.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
