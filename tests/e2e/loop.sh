#!/usr/bin/env bash
# --loop, with SDL's clock running fast (the preloaded fast_clock): the show passes its 184 s and starts again
# from the beginning, so the tunnel (108-122 s of timeline, the only scene that prints "opacity:" lines) comes
# round a second time 184 s of show clock after the first; Escape still ends it. Without --loop the show ends by
# itself 184 s of show clock after its loop began.
# Usage: loop.sh ZORV FAST_CLOCK_LIBRARY
set -u
. "$(dirname "$0")/../support/show_window.sh"
. "$(dirname "$0")/../support/clock.sh"
zorv=$1
shim=$2
[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
scale=${ZORV_TIME_SCALE:-1}
rate=$(( 8 / scale > 3 ? 8 / scale : 3 ))  # show ms per wall ms; slower builds get more frames per scene

out=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$out"' EXIT
fail=0

# Each line of the show's standard output with the time (s, boot clock) it arrived at.
stamp() { while IFS= read -r line; do echo "$(clock_s) $line"; done; }
# Start times (s) of the runs of "opacity:" lines, a run ending where 3 s pass without one.
tunnel_starts() { awk '$2 == "opacity:" { if (!seen || $1 - last > 3) print $1; seen = 1; last = $1 }' "$1"; }

LD_PRELOAD=$shim ZORV_CLOCK_RATE=$rate "$zorv" --no-fullscreen --loop > >(stamp >"$out/looped") 2>"$out/stderr" &
pid=$!
wid=$(find_show_window "$pid" $((240 * scale)))
[ -n "$wid" ] || { echo "FAIL: --loop: no window"; cat "$out/stderr"; exit 1; }
# Start-up, then two passes up to the tunnel: 306 s of show clock.
for _ in $(seq $(( (120 + 2 * 306 / rate) * 2 * scale ))); do
  [ "$(tunnel_starts "$out/looped" | wc -l)" -ge 2 ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
if ! kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: --loop: the show ended by itself"
  fail=1
else
  starts=($(tunnel_starts "$out/looped"))
  if [ "${#starts[@]}" -lt 2 ]; then
    echo "FAIL: --loop: the tunnel came ${#starts[@]} time(s), not twice"
    fail=1
  else
    period=$(awk -v a="${starts[0]}" -v b="${starts[1]}" -v r="$rate" 'BEGIN { printf "%.0f", (b - a) * r }')
    echo "--loop: the tunnel came again after $period s of show clock"
    # 184 s when the timeline went back to 0 at the end; a frame's step of slack on either side.
    [ "$period" -ge 170 ] && [ "$period" -le 200 ] || { echo "FAIL: --loop: expected 184 s, got $period"; fail=1; }
  fi
  xdotool mousemove --window "$wid" 10 10 2>/dev/null
  xdotool key --window "$wid" Escape 2>/dev/null || xdotool key Escape 2>/dev/null
  for _ in $(seq $((100 * scale))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { echo "FAIL: --loop: still running after Escape"; fail=1; kill "$pid"; }
fi
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || { echo "FAIL: --loop: exit status $status"; fail=1; }

# Without --loop: the show ends by itself with status 0, 184 s of show clock after its start-up (the render
# size lines come at start-up, just before the loop begins).
rate=$(( 20 / scale > 5 ? 20 / scale : 5 ))
LD_PRELOAD=$shim ZORV_CLOCK_RATE=$rate "$zorv" --no-fullscreen > >(stamp >"$out/once") 2>"$out/stderr" &
pid=$!
for _ in $(seq $(( (120 + 184 / rate) * 10 * scale ))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: without --loop the show did not end"
  fail=1
else
  wait "$pid"
  status=$?
  ended=$(clock_s)
  [ "$status" -eq 0 ] || { echo "FAIL: without --loop: exit status $status"; cat "$out/stderr"; fail=1; }
  ran=$(awk -v end="$ended" -v r="$rate" '$2 == "1024" { start = $1 } END { printf "%.0f", (end - start) * r }' "$out/once")
  echo "without --loop the show ended after $ran s of show clock"
  [ "$ran" -ge 175 ] || { echo "FAIL: without --loop the show ended early"; fail=1; }
fi
pid=

[ "$fail" -eq 0 ] && echo "loop: all checks passed"
exit "$fail"
