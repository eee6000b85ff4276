#!/usr/bin/env bash
# Ctrl-C on the headless ./run.sh, sent to the whole process group as a terminal does (xvfb-run's X server
# dies with it): the run ends within seconds with a non-zero status and leaves no video, finished or not.
# run.sh is copied beside the built program with a setup step that does nothing, so no build runs here.
set -u
. "$(dirname "$0")/../support/clock.sh"
zorv=$1
for tool in xvfb-run ffmpeg setsid; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
repo=$(pwd)

out=$(mktemp -d)
trap 'kill -KILL -- "-$pgid" 2>/dev/null; rm -rf "$out"' EXIT
mkdir -p "$out/scripts" "$out/build"
cp "$repo/run.sh" "$out/run.sh"
printf '#!/bin/sh\n' > "$out/scripts/setup.sh"
chmod +x "$out/scripts/setup.sh"
ln -s "$zorv" "$out/build/zorv"
ln -s "$repo/data" "$out/data"

fail=0
# Its own session, so the run has a process group of its own whose id is its pid. Interrupt once frames
# are being encoded: the window, the scenes and ffmpeg are all up. Parallel runs of xvfb-run -a can pick
# the same display number, and the loser fails at once; then try again, after the winner's server is up.
for attempt in 1 2 3 4 5; do
  [ "$attempt" -eq 1 ] || sleep "$attempt"
  env -u DISPLAY setsid "$out/run.sh" --fps 5 --length 20000 >"$out/stdout" 2>"$out/stderr" &
  pgid=$!
  for _ in $(seq 240); do
    grep -q "frames" "$out/stderr" 2>/dev/null && break
    kill -0 "$pgid" 2>/dev/null || break
    sleep 0.5
  done
  grep -q "cannot open the display" "$out/stderr" || break
  wait "$pgid"
done
grep -q "frames" "$out/stderr" || { echo "FAIL: the capture never started encoding"; cat "$out/stderr"; exit 1; }
[ -n "$(find "$out" -maxdepth 1 -name '.partial-*-zorv.mp4')" ] ||
  { echo "FAIL: no temporary video while encoding (the test would prove nothing)"; fail=1; }
kill -INT -- "-$pgid"

sent=$(clock_ms)
while kill -0 "$pgid" 2>/dev/null; do
  if [ $(( $(clock_ms) - sent )) -gt $(( 20000 * ${ZORV_TIME_SCALE:-1} )) ]; then
    echo "FAIL: run.sh still running 20 s after Ctrl-C"
    exit 1
  fi
  sleep 0.2
done
wait "$pgid"
status=$?
sleep 1  # anything the group's last processes still do to the folder

[ "$status" -ne 0 ] || { echo "FAIL: exit status 0 after Ctrl-C"; fail=1; }
left=$(find "$out" -maxdepth 1 -name '*zorv.mp4*')
[ -z "$left" ] || { echo "FAIL: left behind: $left"; fail=1; }
! grep -q "the show is in" "$out/stdout" || { echo "FAIL: run.sh reports a finished video"; fail=1; }
[ "$fail" -eq 0 ] && echo "interrupted run.sh left nothing behind (status $status)"
[ "$fail" -eq 0 ] || { echo "stderr:"; tr '\r' '\n' < "$out/stderr" | tail -n 5; }
exit "$fail"
