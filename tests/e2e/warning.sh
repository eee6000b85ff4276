#!/usr/bin/env bash
# The photosensitivity warning: a live show puts the card (its title in amber) in the window before the first
# frame; a key press on the card starts the show, which prints "gentle on" for g; --no-warning shows no card.
# (Times ZORV_TIME_SCALE for slowed builds.)
set -u
. "$(dirname "$0")/../support/show_window.sh"
zorv=$1
[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
for tool in xdotool import; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
scale=${ZORV_TIME_SCALE:-1}
out=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$out"' EXIT
fail=0
title='#FFCC4C'  # the card's title colour, (1.0, 0.8, 0.3) in 8 bits

# Pixels of the title colour in the window now.
amber() { timeout 10 import -window "$1" -depth 8 txt:- 2>/dev/null | grep -c "$title"; }
# Half-seconds (up to 240, times the scale) until the window holds the title colour (or, when $2 is "picture",
# the show's picture); empty when the time ran out or the show ended.
wait_for() {
  for i in $(seq $((240 * scale))); do
    if [ "$2" = card ]; then [ "$(amber "$1")" -gt 0 ] && { echo "$i"; return; }
    else [ "$(timeout 10 import -window "$1" -crop 1024x1+0+384 -depth 8 txt:- 2>/dev/null | tail -n +2 | awk '{print $3}' | sort -u | wc -l)" -gt 8 ] && { echo "$i"; return; }
    fi
    kill -0 "$pid" 2>/dev/null || return
    sleep 0.5
  done
}

"$zorv" --no-fullscreen >"$out/stdout" 2>"$out/stderr" &
pid=$!
wid=$(find_show_window "$pid" $((120 * scale)))
[ -n "$wid" ] || { echo "FAIL: no window named zorv"; cat "$out/stderr"; exit 1; }
[ -n "$(wait_for "$wid" card)" ] || { echo "FAIL: no warning card in the window"; fail=1; }
xdotool key --window "$wid" space 2>/dev/null   # any key ends the card
[ -n "$(wait_for "$wid" picture)" ] || { echo "FAIL: the show did not start after a key on the card"; fail=1; }
xdotool key --window "$wid" g 2>/dev/null
for _ in $(seq $((20 * scale))); do grep -q '^gentle on$' "$out/stdout" && break; sleep 0.5; done
grep -q '^gentle on$' "$out/stdout" || { echo "FAIL: g did not print \"gentle on\""; fail=1; }
xdotool key --window "$wid" Escape 2>/dev/null
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status after Escape"; fail=1; }

"$zorv" --no-fullscreen --no-warning >"$out/stdout" 2>"$out/stderr" &
pid=$!
wid=$(find_show_window "$pid" $((120 * scale)))
[ -n "$wid" ] || { echo "FAIL: --no-warning: no window named zorv"; cat "$out/stderr"; exit 1; }
seen=0
for _ in $(seq $((240 * scale))); do
  [ "$(amber "$wid")" -gt 0 ] && seen=1
  [ "$(timeout 10 import -window "$wid" -crop 1024x1+0+384 -depth 8 txt:- 2>/dev/null | tail -n +2 | awk '{print $3}' | sort -u | wc -l)" -gt 8 ] && break
  sleep 0.5
done
[ "$seen" = 0 ] || { echo "FAIL: --no-warning: the card was there"; fail=1; }
xdotool key --window "$wid" Escape 2>/dev/null
wait "$pid"
pid=
exit $fail
