#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the show from the repo root; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
if [ -z "${DISPLAY:-}" ]; then
  echo "no display found: running under Xvfb"
  exec xvfb-run -a -s "-screen 0 1024x768x24" build/zorv "$@"
fi
exec build/zorv "$@"
