#!/usr/bin/python3
"""Writes data/TavixConvTables.txt, the driver's temperature conversion tables.

    /usr/bin/python3 tools/convtables/generate_conv_tables.py [output file]

One line per point: "KEY",unit,temperature,value. The Pt100 table holds ohms, the
thermocouple tables millivolts. Each table covers its sensor's standard range where the
reference function rises strictly (type B from the first whole degree above the minimum of
its emf), in steps of 1 degC, made finer wherever a straight line between two points would
stray further from the reference function than the driver may. Every segment is checked in
both directions the driver uses it: temperature to value, expressed as the temperature error
the value stands for, and value to temperature. Standard library only.
"""

import math
import os
import sys

from reference_functions import (PT100_RANGE, pt100_resistance, thermocouple_emf,
                                 thermocouple_range)

# The driver's limit of points per table.
MAX_POINTS = 3000
# What a straight line between two points may stray, in degC; the driver promises 0.01, the
# rest is left to rounding and to the points between those checked.
TARGET_ERROR = 0.004
# Steps tried, largest first, in hundredths of a degree; each divides the one before, so a
# point on a coarse step's grid stays on it.
STEPS = (100, 50, 10, 5, 1)
# Points checked inside each segment.
SAMPLES = 24

SENSORS = [
    # key, unit, decimals of the value, reference function, range
    ("KVPT1", "Ohm", 6, pt100_resistance, PT100_RANGE),
] + [
    ("KVTC" + kind, "mV", 8, (lambda k: lambda t: thermocouple_emf(k, t))(kind),
     thermocouple_range(kind))
    for kind in "BEJKNRST"
]


def slope(f, t):
    h = 1e-4
    return (f(t + h) - f(t - h)) / (2 * h)


def rising_start(f, low, high):
    """The first whole degree from which f rises; low itself when it rises from there."""
    last_falling = None
    t = low
    while t <= high:
        if slope(f, t) <= 0:
            last_falling = t
        t = round(t + 0.01, 2)
    if last_falling is None:
        return low
    return math.floor(last_falling) + 1


def segment_error(f, decimals, a, b):
    """The largest error, in degC, of the line between the rounded points at a and b."""
    va, vb = round(f(a), decimals), round(f(b), decimals)
    if vb <= va:
        return math.inf
    worst = 0.0
    for i in range(SAMPLES + 1):
        s = a + (b - a) * i / SAMPLES
        true_value = f(s)
        # Temperature to value: how far the value is off, as a temperature.
        line_value = va + (vb - va) * (s - a) / (b - a)
        worst = max(worst, abs(line_value - true_value) / slope(f, s))
        # Value to temperature: the temperature the line gives for the true value.
        line_temperature = a + (b - a) * (true_value - va) / (vb - va)
        worst = max(worst, abs(line_temperature - s))
    return worst


def points_of(f, decimals, low, high):
    """Temperatures in hundredths of a degree."""
    start, end = round(low * 100), round(high * 100)
    points = [start]
    cur = start
    while cur < end:
        for step in STEPS:
            nxt = min(cur + step, end)
            if cur % step and nxt != end:
                continue
            if segment_error(f, decimals, cur / 100, nxt / 100) <= TARGET_ERROR:
                break
        else:
            raise SystemExit(f"no step fits at {cur / 100} degC")
        points.append(nxt)
        cur = nxt
    return points


def temperature_text(hundredths):
    sign = "-" if hundredths < 0 else ""
    whole, frac = divmod(abs(hundredths), 100)
    return f"{sign}{whole}" if frac == 0 else f"{sign}{whole}.{frac:02d}".rstrip("0")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "..", "data", "TavixConvTables.txt")
    lines = []
    for key, unit, decimals, f, (low, high) in SENSORS:
        low = rising_start(f, low, high)
        points = points_of(f, decimals, low, high)
        if len(points) > MAX_POINTS:
            raise SystemExit(f"{key}: {len(points)} points, more than {MAX_POINTS}")
        for p in points:
            value = round(f(p / 100), decimals) + 0.0  # no "-0.000"
            lines.append(f'"{key}",{unit},{temperature_text(p)},{value:.{decimals}f}')
        print(f"{key}: {len(points)} points, {low} to {high} degC", file=sys.stderr)
    with open(out_path, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
