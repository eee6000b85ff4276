#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the whole test suite under one Xvfb that never resets between clients.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cd build
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" ctest --output-on-failure -j "$(nproc)"
cd ..
# In CI (or with ZORV_DEEP=1): the suite and a 20 s show under the sanitizers, then each fuzz target for 60 s.
if [ "${CI:-}" = true ] || [ "${ZORV_DEEP:-}" = 1 ]; then
  tests/sanitize/run.sh
  tests/fuzz/run.sh 60
fi
# In CI (or with ZORV_DEEP=1): the tests that start threads and a 20 s show under ThreadSanitizer.
if [ "${CI:-}" = true ] || [ "${ZORV_DEEP:-}" = 1 ]; then
  tests/sanitize/tsan.sh
fi
