#!/usr/bin/env bash
# Offline capture: a short video has the right length, frame count and a sound stream; two captures
# decode to the same frames; a still at a known moment shows the show; failures leave no file behind.
set -u
. "$(dirname "$0")/../support/clock.sh"
zorv=$1
[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
for tool in ffmpeg ffprobe convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail=0
check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then echo "FAIL: $1: expected '$2', got '$3'"; fail=1; return 1; fi
}
leftovers() {  # files in a folder besides the expected ones
  [ -d "$1" ] && find "$1" -mindepth 1 -maxdepth 1 -name '.partial-*' | wc -l || echo 0
}

# Two identical short captures: 2 s at 15 fps.
for run in a b; do
  "$zorv" --capture "$out/$run.mp4" --fps 15 --length 2000 >/dev/null 2>"$out/$run.err"
  check "capture $run exit status" 0 $? || tail -n 3 "$out/$run.err"
done
probe() { ffprobe -v error -select_streams "$2" -show_entries "stream=$3" -of default=nw=1:nk=1 "$1" 2>/dev/null; }
check "video codec" h264 "$(probe "$out/a.mp4" v:0 codec_name)"
check "pixel format" yuv420p "$(probe "$out/a.mp4" v:0 pix_fmt)"
check "frame count" 30 "$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of default=nw=1:nk=1 "$out/a.mp4")"
check "video duration" 2.000000 "$(probe "$out/a.mp4" v:0 duration)"
check "size" "1024x512" "$(probe "$out/a.mp4" v:0 width)x$(probe "$out/a.mp4" v:0 height)"
check "audio stream" aac "$(probe "$out/a.mp4" a:0 codec_name)"
audio=$(probe "$out/a.mp4" a:0 duration)
awk -v d="$audio" 'BEGIN { exit !(d >= 1.95 && d <= 2.05) }' || { echo "FAIL: audio lasts $audio s, not 2"; fail=1; }
grep -q "30/30 frames 100%" "$out/a.err" || { echo "FAIL: no finished progress bar on stderr"; fail=1; }
check "frames of the two captures" \
  "$(ffmpeg -v error -i "$out/a.mp4" -map 0:v -f framemd5 - | grep -v '^#')" \
  "$(ffmpeg -v error -i "$out/b.mp4" -map 0:v -f framemd5 - | grep -v '^#')"
check "temporary files left after success" 0 "$(leftovers "$out")"

# A still where the landscape is in full view: upright size, neither black nor flat.
"$zorv" --capture-frames "$out/stills" --fps 15 --at 2000 >/dev/null 2>"$out/still.err"
check "still exit status" 0 $?
[ -s "$out/still.err" ] && cat "$out/still.err"
still=$out/stills/frame-002000.png
check "still size" "1024x512" "$(identify -format '%wx%h' "$still" 2>/dev/null)"
read -r mean spread < <(convert "$still" -colorspace Gray -format '%[fx:mean] %[fx:standard_deviation]' info: 2>/dev/null)
awk -v m="${mean:-0}" -v s="${spread:-0}" 'BEGIN { exit !(m > 0.05 && s > 0.02) }' ||
  { echo "FAIL: still at 2000 ms looks black or flat (mean $mean, deviation $spread)"; fail=1; }

# SIGTERM while stills are on their way to a far-off time: the run stops within a frame or two, not at the
# next still minutes later; one line, status 1, and only the complete still of before stays.
"$zorv" --capture-frames "$out/far" --fps 60 --at 0,150000 >"$out/far.out" 2>"$out/far.err" &
farpid=$!
for _ in $(seq 240); do
  grep -q "frame-000000.png" "$out/far.out" 2>/dev/null && break
  kill -0 "$farpid" 2>/dev/null || break
  sleep 0.5
done
sleep 1  # well into the frames towards 150000 ms
kill -TERM "$farpid"
sent=$(clock_ms)
while kill -0 "$farpid" 2>/dev/null && [ $(( $(clock_ms) - sent )) -le $(( 5000 * ${ZORV_TIME_SCALE:-1} )) ]; do
  sleep 0.1
done
if kill -0 "$farpid" 2>/dev/null; then
  echo "FAIL: --capture-frames still running 5 s after SIGTERM"; kill -KILL "$farpid"; fail=1
fi
wait "$farpid"
check "stills exit status after SIGTERM" 1 $?
check "stills message after SIGTERM" "zorv: interrupted; 1 of 2 stills written to \"$out/far\"" "$(cat "$out/far.err")"
check "stills left after SIGTERM" "frame-000000.png" "$(ls -A "$out/far" | tr '\n' ' ' | sed 's/ $//')"
check "the still before SIGTERM is whole" "1024x512" "$(identify -format '%wx%h' "$out/far/frame-000000.png" 2>/dev/null)"

# Failures: one line naming the cause, a non-zero status, nothing under the name and no temporary file.
mkdir -p "$out/nopath" "$out/fail" "$out/folder.mp4"
printf '#!/bin/sh\nexit 1\n' > "$out/fail/ffmpeg"
chmod +x "$out/fail/ffmpeg"
while IFS='|' read -r name path file message; do
  PATH="$path" "$zorv" --capture "$file" --fps 10 --length 200 >/dev/null 2>"$out/err"
  status=$?
  [ "$status" -ne 0 ] || { echo "FAIL: $name: exit status 0"; fail=1; }
  grep -q "$message" "$out/err" || { echo "FAIL: $name: no '$message' in: $(cat "$out/err")"; fail=1; }
  [ ! -f "$file" ] || { echo "FAIL: $name: $file was left behind"; fail=1; }
  check "$name: temporary files left" 0 "$(leftovers "$(dirname "$file")")"
done <<CASES
ffmpeg missing|$out/nopath|$out/missing.mp4|ffmpeg not found
ffmpeg fails|$out/fail:$PATH|$out/failed.mp4|ffmpeg failed
folder missing|$PATH|$out/no/such/folder.mp4|cannot write
target is a folder|$PATH|$out/folder.mp4|is a folder
CASES

[ "$fail" -eq 0 ] && echo "capture: all checks passed"
exit "$fail"
