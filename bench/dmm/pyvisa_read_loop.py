#!/usr/bin/python3
"""Readings per second through PyVISA (pure-Python backend) against a serial HP34401A.

The same exchanges as the DMM benchmark, on the same line settings (9600 baud, 8 data bits,
no parity, 2 stop bits, answers ending in a line feed):
  takereading  TRIGger:SOURce IMMediate, 20 ms pause, READ?, answer (what TakeReading does)
  read         READ?, answer
Prints one JSON object per mode: {"mode", "readings", "seconds", "readings_per_s"}.
"""
import argparse
import json
import sys
import time

import pyvisa
from pyvisa import constants


def open_meter(device, timeout_ms):
    rm = pyvisa.ResourceManager("@py")
    meter = rm.open_resource(
        "ASRL%s::INSTR" % device,
        baud_rate=9600,
        data_bits=8,
        parity=constants.Parity.none,
        stop_bits=constants.StopBits.two,
        read_termination="\n",
        write_termination="\n",
        timeout=timeout_ms,
    )
    return rm, meter


def configure(meter):
    for line in ("*RST", "*CLS", "SYSTem:REMote", "CONFigure:VOLTage:DC", "VOLTage:DC:NPLC 0.02"):
        meter.write(line)
    meter.query("*OPC?")


def take_reading(meter):
    meter.write("TRIGger:SOURce IMMediate")
    time.sleep(0.020)
    return float(meter.query("READ?"))


def read_query(meter):
    return float(meter.query("READ?"))


MODES = {"takereading": take_reading, "read": read_query}


def run(meter, mode, seconds):
    exchange = MODES[mode]
    exchange(meter)  # warm up
    count = 0
    start = time.perf_counter()
    while time.perf_counter() - start < seconds:
        exchange(meter)
        count += 1
    elapsed = time.perf_counter() - start
    return {"mode": mode, "readings": count, "seconds": round(elapsed, 3),
            "readings_per_s": count / elapsed}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--device", required=True, help="serial device of the meter, /dev/pts/N")
    parser.add_argument("--mode", choices=sorted(MODES) + ["all"], default="all")
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--timeout-ms", type=int, default=3000)
    args = parser.parse_args()

    rm, meter = open_meter(args.device, args.timeout_ms)
    try:
        configure(meter)
        modes = sorted(MODES) if args.mode == "all" else [args.mode]
        for mode in modes:
            print(json.dumps(run(meter, mode, args.seconds)), flush=True)
    finally:
        meter.close()
        rm.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
