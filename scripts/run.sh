#!/usr/bin/env bash
# Installs what is missing, builds, and talks to the simulated unit. Arguments are passed to
# tavixctl; without any, a short session on the bus control shows the frames on the wire.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
if [ $# -eq 0 ]; then
  set -- --control bexa --trace 4 "CommsOpen" "BusWriteByte 250 85" "BusReadByte 250" \
    "CommsCheck 7" "SetDebugLevel 0" "ModBuildList" "ModGetModuleCount" "ModGetModuleName 1" \
    "CommsClose"
fi
exec build/bin/tavixctl --simulate "$@"
