#!/usr/bin/env bash
# The show on screens of other shapes, each on an X server of its own: fullscreen at the screen's resolution with
# the 2:1 picture centred between black bars; a --window of any size that follows a resize and Alt+Enter; a
# captured video scaled to --size; and the off-screen frame buffer drawing exactly what the window drew.
set -u
. "$(dirname "$0")/../support/show_window.sh"
zorv=$1
[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
for tool in Xvfb xdotool import convert ffprobe ffmpeg; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
scale=${ZORV_TIME_SCALE:-1}
test_display=$DISPLAY

out=$(mktemp -d)
pid=
server=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$out"' EXIT
fail=0
say_fail() { echo "FAIL: $*"; fail=1; }

# start_screen WxH: an X server with one screen of that size; sets DISPLAY and server.
start_screen() {
  : >"$out/display"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$out/display" 2>"$out/xvfb.err" &
  server=$!
  for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
  [ -s "$out/display" ] || { echo "FAIL: no X server for $1"; cat "$out/xvfb.err"; exit 1; }
  export DISPLAY=:$(head -n 1 "$out/display")
}
stop_screen() { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; server=; export DISPLAY=$test_display; }

# max_in PNG WxH+X+Y / mean_in ...: brightest channel (0 to 1) / mean of a region of the image.
max_in() { convert "$1" -crop "$2" +repage -format '%[fx:maxima]' info:; }
mean_in() { convert "$1" -crop "$2" +repage -format '%[fx:mean]' info:; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# check_picture NAME PNG W H PX PY PW PH [BAR_MAX]: the image is W x H, the picture fills PW x PH at PX, PY
# (from the top left), the rest is black (brightest channel at most BAR_MAX, 0 unless given), and the
# picture reaches each of its four edges (something lit in the 8 px along each).
check_picture() {
  local name=$1 png=$2 w=$3 h=$4 px=$5 py=$6 pw=$7 ph=$8 barMax=${9:-0} size
  size=$(identify -format '%wx%h' "$png")
  [ "$size" = "${w}x${h}" ] || { say_fail "$name: image is $size, not ${w}x${h}"; return; }
  local bars=() edges=()
  [ "$py" -gt 0 ] && bars+=("${w}x${py}+0+0")
  [ $((h - py - ph)) -gt 0 ] && bars+=("${w}x$((h - py - ph))+0+$((py + ph))")
  [ "$px" -gt 0 ] && bars+=("${px}x${h}+0+0")
  [ $((w - px - pw)) -gt 0 ] && bars+=("$((w - px - pw))x${h}+$((px + pw))+0")
  for region in "${bars[@]}"; do
    above "$(max_in "$png" "$region")" "$barMax" && say_fail "$name: bar $region is not black"
  done
  edges=("${pw}x8+${px}+${py}" "${pw}x8+${px}+$((py + ph - 8))" "8x${ph}+${px}+${py}" "8x${ph}+$((px + pw - 8))+${py}")
  for region in "${edges[@]}"; do
    above "$(max_in "$png" "$region")" 0 || say_fail "$name: nothing of the picture along its edge $region"
  done
}

# wait_for_picture PNG WINDOW REGION: screenshots WINDOW (or root) into PNG until REGION shows the show's
# picture (mean above 0.03), for up to 120 s times the time scale.
wait_for_picture() {
  local png=$1 window=$2 region=$3
  for _ in $(seq $((240 * scale))); do
    import -window "$window" "$png" 2>/dev/null && above "$(mean_in "$png" "$region")" 0.03 && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  return 1
}

# geometry_is WINDOW WxH: waits up to 10 s for the window to have that size.
geometry_is() {
  for _ in $(seq $((20 * scale))); do
    [ "$(xdotool getwindowgeometry "$1" 2>/dev/null | awk '/Geometry/ {print $2}')" = "$2" ] && return 0
    sleep 0.5
  done
  return 1
}

# quit_show NAME WINDOW: Escape ends the show with status 0.
quit_show() {
  xdotool mousemove --window "$2" 10 10 2>/dev/null
  xdotool key --window "$2" Escape 2>/dev/null || xdotool key Escape 2>/dev/null
  for _ in $(seq $((100 * scale))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then say_fail "$1: still running after Escape"; kill "$pid"; fi
  wait "$pid"
  local status=$?
  pid=
  [ "$status" -eq 0 ] || say_fail "$1: exit status $status"
  if grep -q "drawing straight into" "$out/stderr"; then echo "note: no off-screen frame buffer here"; fi
}

# The live runs go without the photosensitivity card, whose text would pass for the picture.
# 1. Fullscreen on a 16:9 screen: the screen's own 1920x1080, the picture 1920x960 with bars of 60 rows.
start_screen 1920x1080
"$zorv" --no-warning >"$out/stdout" 2>"$out/stderr" &
pid=$!
wid=$(find_show_window "$pid" $((240 * scale)))
if [ -z "$wid" ]; then
  say_fail "fullscreen: no window"; cat "$out/stderr"
else
  geometry_is "$wid" 1920x1080 || say_fail "fullscreen window is not 1920x1080"
  if wait_for_picture "$out/full.png" root 1920x960+0+60; then
    check_picture "fullscreen 1920x1080" "$out/full.png" 1920 1080 0 60 1920 960
  else
    say_fail "fullscreen 1920x1080: no picture"
  fi
  quit_show "fullscreen 1920x1080" "$wid"
fi
stop_screen

# 2. A 640x480 window on a 5:4 screen; resized to 900x300 it follows, Alt+Enter fills the 1280x1024 screen
#    and brings the 900x300 window back.
start_screen 1280x1024
"$zorv" --no-warning --no-fullscreen --window 640x480 >"$out/stdout" 2>"$out/stderr" &
pid=$!
wid=$(find_show_window "$pid" $((240 * scale)))
if [ -z "$wid" ]; then
  say_fail "window: no window"; cat "$out/stderr"
else
  geometry_is "$wid" 640x480 || say_fail "--window 640x480 gave $(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {print $2}')"
  if wait_for_picture "$out/w640.png" "$wid" 640x320+0+80; then
    check_picture "window 640x480" "$out/w640.png" 640 480 0 80 640 320
  else
    say_fail "window 640x480: no picture"
  fi
  xdotool windowsize "$wid" 900 300 2>/dev/null
  geometry_is "$wid" 900x300 || say_fail "the window did not take the size 900x300"
  sleep 2  # some frames at the new size
  import -window "$wid" "$out/w900.png"
  check_picture "window resized to 900x300" "$out/w900.png" 900 300 150 0 600 300
  xdotool key --window "$wid" alt+Return 2>/dev/null
  geometry_is "$wid" 1280x1024 || say_fail "Alt+Enter: the window did not fill the 1280x1024 screen"
  sleep 2
  import -window root "$out/full5x4.png"
  check_picture "Alt+Enter on 1280x1024" "$out/full5x4.png" 1280 1024 0 192 1280 640
  xdotool key --window "$wid" alt+Return 2>/dev/null
  geometry_is "$wid" 900x300 || say_fail "Alt+Enter again: not the 900x300 window"
  quit_show "window" "$wid"
fi
stop_screen

# 3. Capture: --size scales the video the same way (1920x1080: 1920x960 between bars of 60 rows; the encoder
#    blurs the edges by a row or two); an odd size is refused.
"$zorv" --capture "$out/sized.mp4" --fps 5 --length 1600 --size 1920x1080 >/dev/null 2>"$out/capture.err"
status=$?
[ "$status" -eq 0 ] || { say_fail "capture --size: exit status $status"; tail -n 3 "$out/capture.err"; }
size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 "$out/sized.mp4" 2>/dev/null)
[ "$size" = "1920,1080" ] || say_fail "capture --size 1920x1080 gave a video of '$size'"
ffmpeg -v error -y -sseof -0.3 -i "$out/sized.mp4" -frames:v 1 -update 1 "$out/sized.png" 2>/dev/null
if [ -s "$out/sized.png" ]; then
  # The last frame (1.4 s), without the 12 rows on either side where the encoder blurs the picture's edge.
  convert "$out/sized.png" -crop 1920x1056+0+12 +repage "$out/sized-inner.png"
  check_picture "captured video 1920x1080" "$out/sized-inner.png" 1920 1056 0 48 1920 960 0.03
else
  say_fail "capture --size: no frame to read"
fi
"$zorv" --capture "$out/odd.mp4" --size 1921x1080 >/dev/null 2>"$out/odd.err"
status=$?
[ "$status" -eq 1 ] || say_fail "capture --size 1921x1080: exit status $status"
grep -q -- "--size wants WxH" "$out/odd.err" || say_fail "capture --size 1921x1080: no line saying what --size wants"
[ ! -e "$out/odd.mp4" ] || say_fail "capture --size 1921x1080 left a file"

# A window size that is no WxH is refused before any window opens.
"$zorv" --no-fullscreen --window 640x >/dev/null 2>"$out/badwindow.err"
status=$?
[ "$status" -eq 1 ] || say_fail "--window 640x: exit status $status"
grep -q -- "--window wants WxH" "$out/badwindow.err" || say_fail "--window 640x: no line saying what --window wants"

# 4. The off-screen frame buffer draws every pixel as the window does (ZORV_FRAME_TARGET=window draws there).
"$zorv" --capture-frames "$out/offscreen" --fps 4 --at 1500 >/dev/null 2>"$out/offscreen.err"
ZORV_FRAME_TARGET=window "$zorv" --capture-frames "$out/window" --fps 4 --at 1500 >/dev/null 2>"$out/window.err"
grep -q "drawing straight into the 1024x768 window: ZORV_FRAME_TARGET=window" "$out/window.err" ||
  say_fail "ZORV_FRAME_TARGET=window: no line saying so: $(cat "$out/window.err")"
if ! cmp -s "$out/offscreen/frame-001500.png" "$out/window/frame-001500.png"; then
  say_fail "the off-screen frame at 1500 ms differs from the window's"
fi

[ "$fail" -eq 0 ] && echo "screens: all checks passed"
exit "$fail"
