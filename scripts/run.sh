#!/usr/bin/env bash
# Installs what is missing, builds, and starts the front panel on the simulated unit, so that the
# calibrator can be tried without an instrument. Arguments are passed to tavix (see
# `build/bin/tavix --help`); --windowed gives a normal desktop window.
#
# Without a display (no DISPLAY or WAYLAND_DISPLAY) it says so and shows how to run the panel under
# a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'TEXT'
There is no display to show the front panel on (DISPLAY and WAYLAND_DISPLAY are empty).
Run it under a virtual X server and look at it with a screenshot, for example:

    xvfb-run -s "-screen 0 800x600x24" build/bin/tavix --simulate

or on a machine with a desktop:

    build/bin/tavix --simulate --windowed

The command-line host works without a display:

    build/bin/tavixctl --simulate "Connect" "StartupUnit" "TerminalSetFunction 1 1" \
        "TerminalSetRange 1 4" "TerminalSetOutput 1 10 False False" "TerminalGetOutput 1"
TEXT
  exit 1
fi
exec build/bin/tavix --simulate "$@"
