#!/usr/bin/python3
"""A DC voltage sweep on the calibrator's main terminals, each step read back by the multimeter.

    PYTHONPATH=build/python /usr/bin/python3 examples/python/voltage_sweep.py
    PYTHONPATH=build/python /usr/bin/python3 examples/python/voltage_sweep.py \\
        --unit /dev/ttyUSB0 --meter /dev/ttyUSB1

Without --unit and --meter it runs on the simulated unit and meter. Exits with 1 when a reading
is further from its setting than the tolerance, 0 otherwise. Leaving, the calibrator's outputs
are switched off, also on Ctrl+C.
"""

import argparse
import sys

import tavix

# Volts on DC range 4 (up to 22 V), and how far a reading may be from its setting (300 ppm of
# 10 V: the source's and the meter's errors together).
SETTINGS = (-10.0, -5.0, -1.0, 0.0, 1.0, 5.0, 10.0)
TOLERANCE = 0.003


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unit", help="the calibrator's serial device (default: simulated)")
    parser.add_argument("--meter", help="the multimeter's serial device (default: simulated)")
    args = parser.parse_args()
    if (args.unit is None) != (args.meter is None):
        parser.error("give both --unit and --meter, or neither")
    simulate = args.unit is None

    worst = 0.0
    with tavix.Calibrator(simulate=simulate, device=args.unit) as cal, \
            tavix.Multimeter(simulate=simulate, device=args.meter) as dmm:
        cal.select(tavix.Function.DC_VOLTS, range=4, terminal=tavix.Terminal.MAIN)
        dmm.set_function(tavix.MeterFunction.DCV)
        dmm.set_range(None)
        print(f"{'set V':>8} {'output V':>10} {'reading V':>12} {'error V':>10}")
        for volts in SETTINGS:
            produced = cal.set_output(volts)
            reading = dmm.read()
            error = reading - volts
            worst = max(worst, abs(error))
            print(f"{volts:8.3f} {produced:10.5f} {reading:12.6f} {error:+10.2e}")
    good = worst <= TOLERANCE
    print(f"largest error {worst:.2e} V: {'within' if good else 'OUTSIDE'} {TOLERANCE} V")
    return 0 if good else 1


if __name__ == "__main__":
    sys.exit(main())
