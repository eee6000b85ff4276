#!/usr/bin/env bash
# The whole 184 s show in a window under Xvfb while a driver presses space, x and z at random moments. Passes
# when the show ends by itself at 184 s with status 0 and its resident memory stays flat once every scene
# has been drawn (a warm-up sweep through the timeline does that in the first seconds). Usage: tests/longrun/run_show.sh [ZORV] (default build/zorv; build first with ./test.sh or ./run.sh).
# Takes a little over three minutes.
set -u
. "$(dirname "$0")/../support/show_window.sh"
. "$(dirname "$0")/../support/clock.sh"
cd "$(dirname "$0")/../.."
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
fi
zorv=$(realpath "${1:-build/zorv}")
show_ms=184000
settle_s=30      # s of show, after the warm-up, from which resident memory must stay flat
growth_kb=4096   # KB of resident memory growth tolerated after that (allocator noise)
out=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$out"' EXIT

ZORV_SOUND=${ZORV_SOUND:-silent} "$zorv" --no-fullscreen >"$out/stdout" 2>"$out/stderr" &
pid=$!
wid=$(find_show_window "$pid" 240)
[ -n "$wid" ] || { echo "FAIL: no window named zorv"; cat "$out/stderr"; exit 1; }
# The window appears at start-up; the show's clock starts once the scenes are built, within a few seconds.
shown=$(clock_ms)
sleep 3
# Warm-up: walk the timeline through every scene and back, so first-use allocations (the GL driver's
# compiled state, glyph meshes) are made before memory is watched; random presses follow.
for key in $(printf 'x %.0s' $(seq 36)) $(printf 'z %.0s' $(seq 36)); do
  xdotool key --window "$wid" "$key" 2>/dev/null
  sleep 0.25
done

keys=(space x z)
next_key=$(( RANDOM % 8 + 2 ))
presses=0
while kill -0 "$pid" 2>/dev/null; do
  elapsed=$(( ($(clock_ms) - shown) / 1000 ))
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  [ -n "$rss" ] && echo "$elapsed $rss" >>"$out/rss"
  if [ "$elapsed" -ge "$next_key" ]; then
    key=${keys[$((RANDOM % 3))]}
    xdotool key --window "$wid" "$key" 2>/dev/null && presses=$((presses + 1)) && echo "$elapsed $key" >>"$out/keys"
    next_key=$(( elapsed + RANDOM % 8 + 2 ))
  fi
  [ "$elapsed" -gt $(( show_ms / 1000 + 60 )) ] && { echo "FAIL: still running 60 s after the show's end"; exit 1; }
  sleep 1
done
wait "$pid"
status=$?
pid=
ended=$(( $(clock_ms) - shown ))

fail=0
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; fail=1; }
# It ends by itself: never before 184 s of show, and not long after (start-up lies between window and clock).
if [ "$ended" -lt "$show_ms" ] || [ "$ended" -gt $(( show_ms + 15000 )) ]; then
  echo "FAIL: ended ${ended} ms after the window appeared, expected ${show_ms} ms plus start-up"
  fail=1
fi
settled=$(awk -v s="$settle_s" '$1 >= s {print $2; exit}' "$out/rss")
peak=$(awk -v s="$settle_s" '$1 >= s && $2 > m {m = $2} END {print m + 0}' "$out/rss")
last=$(tail -n 1 "$out/rss" | awk '{print $2}')
first=$(head -n 1 "$out/rss" | awk '{print $2}')
echo "ended after ${ended} ms with status $status; $presses key presses ($(awk '{print $2}' "$out/keys" | sort | uniq -c | tr '\n' ' '))"
echo "resident memory KB every 10 s: $(awk '$1 % 10 == 0 && !seen[$1]++ {printf "%s:%s ", $1, $2}' "$out/rss")"
echo "keys: $(tr '\n' ' ' <"$out/keys")"
echo "resident memory KB: first sample $first, at ${settle_s} s $settled, peak after it $peak, last $last"
if [ -z "$settled" ] || [ $(( peak - settled )) -gt "$growth_kb" ]; then
  echo "FAIL: resident memory grew by $(( ${peak:-0} - ${settled:-0} )) KB after ${settle_s} s"
  fail=1
fi
grep -q -E 'couldn.t open|not a valid|damaged|cannot' "$out/stderr" && { echo "FAIL: the show reported problems:"; cat "$out/stderr"; fail=1; }
exit $fail
