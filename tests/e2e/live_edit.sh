#!/usr/bin/env bash
# The makers' tools in the real program, on a copy of the data folder: --start opens the show at that moment,
# a schedule saved by rename while it plays takes effect at once, the navigation keys move the timeline (read
# back with t), F1 shows the readout in the window; --start near the end ends the show when a run from 0 would.
set -u
. "$(dirname "$0")/../support/show_window.sh"
. "$(dirname "$0")/../support/clock.sh"
zorv=$(realpath "$1")
[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
[ -f data/script.xml ] && [ -d data/readout ] || { echo "data not built: skipped"; exit 77; }
scale=${ZORV_TIME_SCALE:-1}

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cp -r data "$work/data"
cd "$work"
fail=0

key() { xdotool key --window "$wid" "$1" 2>/dev/null || xdotool key "$1" 2>/dev/null; sleep 0.3; }
# The timeline time the show prints for t (seconds, three decimals), once it has printed it.
say_time() {
  local before
  before=$(grep -c -E '^[0-9]+\.[0-9]{3}$' stdout)
  key t
  for _ in $(seq $((300 * scale))); do
    [ "$(grep -c -E '^[0-9]+\.[0-9]{3}$' stdout)" -gt "$before" ] && break
    sleep 0.1
  done
  grep -E '^[0-9]+\.[0-9]{3}$' stdout | tail -n 1
}
expect_time() {  # what, expected seconds
  local got
  got=$(say_time)
  [ "$got" = "$2" ] || { echo "FAIL: $1: t printed '$got', expected $2"; fail=1; }
}
# Colours in the window's top-left corner, above the picture (black letterbox rows unless the readout is there).
corner_colours() {
  import -window "$wid" -crop "300x100+0+0" -depth 8 txt:- 2>/dev/null | tail -n +2 | awk '{print $3}' | sort -u | wc -l
}
# Waits until the corner shows the readout (on) or is black again (off); false if it never does.
wait_corner() {
  local colours
  for _ in $(seq $((60 * scale))); do
    colours=$(corner_colours)
    [ "$1" = on ] && [ "$colours" -gt 1 ] && return 0
    [ "$1" = off ] && [ "$colours" -eq 1 ] && return 0
    sleep 0.5
  done
  return 1
}

"$zorv" --no-fullscreen --start 150000 >stdout 2>stderr &
pid=$!
wid=$(find_show_window "$pid" $((120 * scale)))
[ -n "$wid" ] || { echo "FAIL: no window named zorv"; cat stderr; exit 1; }
for _ in $(seq $((240 * scale))); do
  [ "$(import -window "$wid" -crop "1024x1+0+384" -depth 8 txt:- 2>/dev/null | tail -n +2 | awk '{print $3}' |
       sort -u | wc -l)" -gt 1 ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
xdotool mousemove --window "$wid" 512 384 2>/dev/null

# --start: the first t says 150 s and what the first frames took.
started=$(say_time)
echo "--start 150000: t printed $started"
awk -v t="$started" 'BEGIN { exit !(t >= 150 && t < 150 + 60) }' ||
  { echo "FAIL: --start 150000 did not open at 150 s"; fail=1; }

# The schedule saved by rename: the twist node becomes schack; one line once it took effect.
sed 's/name="twist"/name="schack"/' data/script.xml >data/.script.xml.new && mv data/.script.xml.new data/script.xml
sent=$(clock_ms)
for _ in $(seq $((200 * scale))); do
  grep -q '^reloaded data/script.xml' stdout && break
  sleep 0.02
done
took=$(( $(clock_ms) - sent ))
if grep -q '^reloaded data/script.xml: 1 track, 7 nodes$' stdout; then
  echo "schedule reloaded $took ms after the save (notice, then the next frame)"
  [ "$took" -le $((1500 * scale)) ] || { echo "FAIL: the reload took $took ms"; fail=1; }
else
  echo "FAIL: no reload line"; fail=1
fi

# F1: the readout appears over the black rows above the picture, and goes again.
[ "$(corner_colours)" -eq 1 ] || { echo "FAIL: the corner is not black before F1"; fail=1; }
key F1
wait_corner on || { echo "FAIL: F1 shows no readout"; fail=1; }
key F1
wait_corner off || { echo "FAIL: a second F1 leaves the readout"; fail=1; }

# Paused, the keys move the timeline to exact times. Each key is read back with t before the next one: SDL
# takes a release and a press of one key arriving together for auto-repeat, and drops them.
key space;  say_time >/dev/null
key Next;   expect_time "PageDown from 150 s" 176.000
key Prior;  expect_time "PageUp at a node's start: the one before" 122.000
key Home;   expect_time "Home" 0.000
key period; expect_time "a frame forward" 0.016
key period; expect_time "two frames forward" 0.033
key period; expect_time "three frames forward" 0.050
key comma;  expect_time "a frame back" 0.033
key Next;   expect_time "PageDown from 0.033 s" 40.000

key Escape
for _ in $(seq $((100 * scale))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { echo "FAIL: still running after Escape"; fail=1; }
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; fail=1; }
unexpected=$(grep -v -x -E '1024 512 |toggle|[0-9]+\.[0-9]{3}|reloaded data/script.xml: 1 track, 7 nodes|zorv: render size [0-9]+x[0-9]+: .*' stdout)
[ -z "$unexpected" ] || { echo "FAIL: unexpected standard output: $unexpected"; fail=1; }
[ -s stderr ] && { echo "FAIL: standard error: $(cat stderr)"; fail=1; }

# The end is counted as if the show had played from 0: --start 182000 ends 2 s of show after its loop began.
"$zorv" --no-fullscreen --start 182000 >stdout 2>stderr &
pid=$!
wid=$(find_show_window "$pid" $((120 * scale)))
shown=$(clock_ms)
for _ in $(seq $((600 * scale))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: --start 182000 still runs a minute after its window opened"
  fail=1
else
  wait "$pid"
  status=$?
  echo "--start 182000 ended $(( $(clock_ms) - shown )) ms after its window opened, status $status"
  [ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; fail=1; }
fi
pid=

[ "$fail" -eq 0 ] && echo "live edit: all checks passed"
exit "$fail"
