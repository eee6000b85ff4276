#!/usr/bin/env bash
# The gentle mode against the screening tool: two of the show's stretches beyond the limits for flashing and
# patterns (the glow cube's room, the chessboard flyby), captured frame by frame at 60 fps, are beyond them
# without the gentle mode and within them with it.
set -u
zorv=$1
flashcheck=$2
[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
# Slowed builds (the sanitizer run) would spend minutes on 480 frames that the plain build screens in one; the
# gentle pass's code runs there in its unit tests.
[ "${ZORV_TIME_SCALE:-1}" = 1 ] || { echo "slowed build: skipped"; exit 77; }
for tool in ffmpeg ffprobe; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

fps=60          # frames a second, the screening's own rate
lead=1000       # ms drawn before each stretch, so trails and the gentle levels have settled
stretches="68000:2000 97000:2000"  # start and length in ms
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail=0

# The ms of every frame of the fps grid from START for LENGTH ms, comma-separated.
moments() {
  awk -v start="$1" -v span="$2" -v fps="$fps" 'BEGIN {
    k = int((start * fps + 999) / 1000); sep = ""
    for (; int(k * 1000 / fps) < start + span; k++) { printf "%s%d", sep, int(k * 1000 / fps); sep = "," }
  }'
}

# screen DIR MODE-SWITCH...: captures the stretch into DIR and prints the tool's exit status and report.
screen() {
  local dir=$1 at=$2; shift 2
  mkdir -p "$dir"
  "$zorv" "$@" --capture-frames "$dir" --fps "$fps" --lead "$lead" --at "$at" >/dev/null 2>"$dir.err" ||
    { echo "FAIL: capture $* exited $?"; tail -n 3 "$dir.err"; fail=1; return; }
  local first size
  first=$(ls "$dir"/frame-*.png | head -n 1)
  size=$(ffprobe -v error -show_entries stream=width,height -of csv=s=x:p=0 "$first")
  ffmpeg -v error -pattern_type glob -i "$dir/frame-*.png" -f rawvideo -pix_fmt rgb24 - |
    "$flashcheck" --raw "$size" --fps "$fps" - > "$dir.report"
  echo "${PIPESTATUS[1]}"
}

for stretch in $stretches; do
  start=${stretch%:*}
  length=${stretch#*:}
  at=$(moments "$start" "$length")
  normal=$(screen "$out/normal-$start" "$at")
  gentle=$(screen "$out/gentle-$start" "$at" --gentle)
  if [ "$normal" != 1 ]; then
    echo "FAIL: $start ms without the gentle mode: the tool exited '$normal', not 1 (beyond the limits)"
    cat "$out/normal-$start.report"; fail=1
  fi
  if [ "$gentle" != 0 ]; then
    echo "FAIL: $start ms in the gentle mode: the tool exited '$gentle', not 0"
    cat "$out/gentle-$start.report"; fail=1
  fi
  echo "$start ms: normal: $(tail -n 1 "$out/normal-$start.report"); gentle: $(tail -n 1 "$out/gentle-$start.report")"
done
exit $fail
