#!/usr/bin/env bash
# Runs the show in a window: the letterbox rows stay black, Escape ends it with status 0 within a few seconds
# (times ZORV_TIME_SCALE for slowed builds).
set -u
. "$(dirname "$0")/../support/show_window.sh"
. "$(dirname "$0")/../support/clock.sh"
zorv=$1
[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }

out=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$out"' EXIT
"$zorv" --no-fullscreen >"$out/stdout" 2>"$out/stderr" &
pid=$!

wid=$(find_show_window "$pid" 120)
[ -n "$wid" ] || { echo "FAIL: no window named zorv"; cat "$out/stderr"; exit 1; }
# The window opens before the scenes are built: wait until the show draws (busy machines take long).
middle_colours() {
  import -window "$wid" -crop "1024x1+0+384" -depth 8 txt:- 2>/dev/null | tail -n +2 | awk '{print $3}' | sort -u | wc -l
}
for _ in $(seq $(( 120 * ${ZORV_TIME_SCALE:-1} ))); do
  [ "$(middle_colours)" -gt 1 ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
sleep 1  # let the show run some frames

fail=0
for row in 0 64 127 640 700 767; do
  colours=$(import -window "$wid" -crop "1024x1+0+$row" -depth 8 txt:- | tail -n +2 | awk '{print $3}' | sort -u)
  if [ "$colours" != "#000000" ]; then
    echo "FAIL: letterbox row $row (from the top) is not black: $(echo $colours | head -c 200)"
    fail=1
  fi
done
middle=$(import -window "$wid" -crop "1024x1+0+384" -depth 8 txt:- | tail -n +2 | awk '{print $3}' | sort -u | wc -l)
echo "render area row 384 holds $middle distinct colours"

xdotool mousemove --window "$wid" 512 384
# Space pauses and resumes the running show, saying so each time (seen once the program has ended).
# Presses apart, as SDL takes a release followed at once by a press of the same key for auto-repeat.
for _ in 1 2; do
  xdotool key --window "$wid" space 2>/dev/null || xdotool key space
  sleep 0.5
done
xdotool key --window "$wid" Escape 2>/dev/null || xdotool key Escape
sent=$(clock_ms)
escape_ms=3000  # the frame under way finishes first, and a loaded machine draws a frame in over a second
while kill -0 "$pid" 2>/dev/null; do
  if [ $(( $(clock_ms) - sent )) -gt $(( escape_ms * ${ZORV_TIME_SCALE:-1} )) ]; then
    echo "FAIL: still running $(( escape_ms * ${ZORV_TIME_SCALE:-1} )) ms after Escape"
    exit 1
  fi
  sleep 0.02
done
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; fail=1; }

toggles=$(grep -c -x toggle "$out/stdout")
[ "$toggles" -eq 2 ] || { echo "FAIL: two presses of space printed $toggles toggle lines"; fail=1; }
# On a software renderer the show draws the classic size unless asked, and says so once, first.
sized=$(head -n 1 "$out/stdout")
case "$sized" in
  "zorv: render size 1024x512: classic, as the software renderer "*) ;;
  *) echo "FAIL: first line is not the classic render size on a software renderer: $sized"; fail=1 ;;
esac
unexpected=$(tail -n +2 "$out/stdout" | grep -v -x -e '1024 512 ' -e toggle)
[ -z "$unexpected" ] || { echo "FAIL: unexpected standard output: $unexpected"; fail=1; }
if grep -q "couldn't open\|is not a valid PNG" "$out/stderr"; then
  echo "FAIL: missing data:"; cat "$out/stderr"; fail=1
fi
exit $fail
