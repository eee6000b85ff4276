#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the show from the repo root; arguments go to the program.
# Without a display nobody could watch, so the show is rendered into zorv.mp4 instead.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
if [ -z "${DISPLAY:-}" ]; then
  echo "no display found: rendering the show into zorv.mp4 instead (software OpenGL, this takes a while)"
  # However the capture ends, no unfinished video stays behind (each is named after its capture's pid).
  trap 'for f in .partial-*-zorv.mp4; do p=${f#.partial-}; kill -0 "${p%%-*}" 2>/dev/null || rm -f -- "$f"; done' EXIT
  xvfb-run -a -s "-screen 0 1024x768x24" build/zorv --capture zorv.mp4 "$@" >/dev/null
  echo "the show is in $(pwd)/zorv.mp4"
  exit 0
fi
exec build/zorv "$@"
