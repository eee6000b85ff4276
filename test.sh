#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the whole test suite under one Xvfb that never resets between clients.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cd build
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" ctest --output-on-failure -j "$(nproc)"
