#!/bin/bash
# Readings per second of the DMM control and of PyVISA (pure-Python backend) against one
# simulated HP34401A served by tavix-sim --meter on a pseudo-terminal, with 9600-baud wire timing.
#
#   bench/dmm/run_comparison.sh [BUILD_DIR] [SECONDS] [ROUNDS]
#
# BUILD_DIR holds bin/tavix-sim and bin/bench_dmm (default: build); SECONDS is how long each
# PyVISA loop runs (default 5); ROUNDS is how often both sides are measured, in turn (default
# 3), and the table shows the median of the rounds. Needs /usr/bin/python3 with python3-pyvisa
# and python3-pyvisa-py.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
seconds=${2:-5}
rounds=${3:-3}
[[ $build = /* ]] || build=$root/$build
for program in tavix-sim bench_dmm; do
  if [[ ! -x $build/bin/$program ]]; then
    echo "run_comparison: $build/bin/$program not found (build the bench_dmm target)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
sim_pid=
cleanup() {
  exec 3>&- 2>/dev/null || true  # the simulator ends when its input closes
  if [[ -n $sim_pid ]]; then
    for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$sim_pid" 2>/dev/null || break; sleep 0.1; done
    kill "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/in"
"$build/bin/tavix-sim" --meter --wire-timing <"$work/in" >"$work/paths" &
sim_pid=$!
exec 3>"$work/in"
for _ in $(seq 50); do
  [[ $(wc -l <"$work/paths") -ge 2 ]] && break
  sleep 0.1
done
meter=$(sed -n 2p "$work/paths")
if [[ $meter != /dev/* ]]; then
  echo "run_comparison: tavix-sim did not serve the meter" >&2
  exit 1
fi
echo "Simulated HP34401A on $meter (9600,n,8,2 wire timing, DC volts, NPLC 0.02)"

for round in $(seq "$rounds"); do
  TAVIX_DMM_BENCH_DEVICE=$meter "$build/bin/bench_dmm" --benchmark_format=json \
    >"$work/dmm.$round.json" 2>"$work/dmm.err" || { cat "$work/dmm.err" >&2; exit 1; }
  /usr/bin/python3 "$here/pyvisa_read_loop.py" --device "$meter" --seconds "$seconds" \
    >>"$work/pyvisa.json"
done

/usr/bin/python3 - "$work" "$rounds" <<'PY'
import json, statistics, sys

work, rounds = sys.argv[1], int(sys.argv[2])
rates = {}
for r in range(1, rounds + 1):
    for b in json.load(open("%s/dmm.%d.json" % (work, r)))["benchmarks"]:
        name = b["name"].split("/")
        exchange = {"BM_TakeReading": "takereading", "BM_ReadQuery": "read"}[name[0]]
        rates.setdefault((exchange, name[1]), []).append(b.get("readings_per_s", float("nan")))
for line in open("%s/pyvisa.json" % work):
    r = json.loads(line)
    rates.setdefault((r["mode"], "pyvisa"), []).append(r["readings_per_s"])

rows = [("TakeReading (TRIG:SOUR IMM, 20 ms, READ?)", "takereading"), ("READ? alone", "read")]
print()
print("readings per second, median of %d rounds" % rounds)
print("%-44s %14s %16s %10s" % ("", "DMM quiet rule", "DMM line feed", "PyVISA"))
for title, key in rows:
    cells = [statistics.median(rates[(key, side)]) for side in ("lineFeed:0", "lineFeed:1", "pyvisa")]
    print("%-44s %14.2f %16.2f %10.2f" % ((title,) + tuple(cells)))
PY
