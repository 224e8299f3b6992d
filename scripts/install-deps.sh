#!/usr/bin/env bash
# Installs the Debian packages the project needs that this machine does not have yet.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  # the multimeter benchmark compares our reading rate with PyVISA's
  python3 python3-pyvisa python3-pyvisa-py
  # PyVISA's pure-Python backend reaches the meter's serial port through PySerial
  python3-serial
  # the front panel's Qt 6 widgets; its forms ask for Arial, which Liberation Sans stands in for
  qt6-base-dev libgl-dev fonts-liberation2
  # the front panel's end-to-end test runs it under a real X server and types on it
  xvfb xauth x11-utils xdotool
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  echo "Run this as root to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
