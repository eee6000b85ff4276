#!/usr/bin/env bash
# Builds the program and the tests that start threads (sound backends, decoder, image preloader, file watcher,
# encoder) with ThreadSanitizer into build-tsan/, runs those tests, the listening ones against a private sound
# server, and then the show itself for 20 s playing to that server; any race report fails the run.
# Usage: tests/sanitize/tsan.sh (after scripts/setup.sh has built the data folder).
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
show_seconds=20

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_TSAN=ON > /dev/null
cmake --build build-tsan -j "$(nproc)" \
  --target zorv test_threads test_listening testtones_data keep_modules

# exitcode: a run with a report fails even when its tests pass.
export TSAN_OPTIONS="suppressions=$repo/tests/sanitize/tsan.supp:halt_on_error=0:exitcode=66:second_deadlock_stack=1"
export ZORV_TIME_SCALE=5  # instrumented frames take several times longer; timing bounds in tests stretch by this
keep="LD_PRELOAD=$repo/build-tsan/tests/libkeep_modules.so"  # the GL driver stays mapped, as its suppression needs
server=$(mktemp -d /tmp/zorv-tsan-XXXXXX)
trap 'tests/support/sound_server.sh stop "$server"; rm -rf "$server"' EXIT
tests/support/sound_server.sh start "$server"

fail=0
check() {  # NAME COMMAND...: runs it, fails the whole run on a failed test or a race report
  local name=$1
  shift
  echo "== $name"
  if ! "$@"; then
    echo "FAIL: $name"
    fail=1
  fi
}
check "decoder, image preloader, file watcher, encoder" env ZORV_SOUND=silent "$keep" \
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" build-tsan/tests/test_threads
check "sound backends, their faults and reconnects" env PULSE_SERVER="unix:$server/native" \
  build-tsan/tests/test_listening
check "the show" env ZORV_SOUND=pulse "$keep" PULSE_SERVER="unix:$server/native" \
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" tests/sanitize/show_run.sh build-tsan/zorv "$show_seconds"
exit $fail
