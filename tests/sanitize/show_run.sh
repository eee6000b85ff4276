#!/usr/bin/env bash
# Plays the show in a window for SECONDS, then Escape; passes when it exits with status 0 and standard error
# holds no sanitizer report. Usage: show_run.sh ZORV SECONDS (under an X display, from the repo root).
set -u
. "$(dirname "$0")/../support/show_window.sh"
zorv=$1
seconds=$2
out=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$out"' EXIT
ZORV_SOUND=${ZORV_SOUND:-silent} "$zorv" --no-fullscreen >"$out/stdout" 2>"$out/stderr" &
pid=$!
wid=$(find_show_window "$pid" 240)
[ -n "$wid" ] || { echo "FAIL: no window named zorv"; cat "$out/stderr"; exit 1; }
sleep "$seconds"
xdotool key --window "$wid" Escape 2>/dev/null || xdotool key Escape
for _ in $(seq 1200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: still running 120 s after Escape"
  exit 1
fi
wait "$pid"
status=$?
pid=
fail=0
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; fail=1; }
if grep -q -E 'ERROR: (AddressSanitizer|LeakSanitizer)|WARNING: ThreadSanitizer|runtime error:' "$out/stderr"; then
  echo "FAIL: sanitizer report:"
  fail=1
fi
echo "show ran ${seconds}s under the sanitizers; standard error:"
cat "$out/stderr"
exit $fail
