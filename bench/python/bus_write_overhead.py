#!/usr/bin/python3
"""What the Python binding adds to a call: BusWriteByte in a loop from Python over the in-process
loopback to the simulated unit, beside the same loop in C++ (bench_python_overhead).

    PYTHONPATH=build/python /usr/bin/python3 bench/python/bus_write_overhead.py build

Prints microseconds per call for both, at trace level 0 (no OnDebug events) and 4 (three per
call), and the difference: the best of several rounds each, as other work on the machine only
ever adds time. Run it on a quiet machine (`uptime`).
"""

import os
import re
import subprocess
import sys
import time

import tavix

CALLS = 20000
ROUNDS = 5
TURNS = 3


def python_us_per_call(level):
    with tavix.Control("Bexa.BexaControl", simulate=True) as bexa:
        bexa.SetDebugLevel(level)
        assert bexa.CommsOpen() == 0
        write = bexa.BusWriteByte
        best = float("inf")
        for _ in range(ROUNDS):
            start = time.perf_counter()
            for _ in range(CALLS):
                write(16, 85)
            best = min(best, (time.perf_counter() - start) / CALLS * 1e6)
        bexa.CommsClose()
        return best


def cpp_us_per_call(build, level):
    program = os.path.join(build, "bin", "bench_python_overhead")
    out = subprocess.run([program, f"--benchmark_filter=trace:{level}/",
                          f"--benchmark_repetitions={ROUNDS}"],
                         check=True, capture_output=True, text=True).stdout
    figures = [float(f) for f in re.findall(r"real_time\s+([0-9.]+) us", out)]
    if not figures:
        sys.exit(f"no figure from {program}:\n{out}")
    return min(figures)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    print(f"{'trace':>5} {'C++ us/call':>12} {'Python us/call':>15} {'binding adds us':>16}")
    for level in (0, 4):
        cpp = min(cpp_us_per_call(build, level) for _ in range(TURNS))
        python = min(python_us_per_call(level) for _ in range(TURNS))
        print(f"{level:5d} {cpp:12.2f} {python:15.2f} {python - cpp:16.2f}")


if __name__ == "__main__":
    main()
