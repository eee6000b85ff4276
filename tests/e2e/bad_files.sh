#!/usr/bin/env bash
# Runs the show on a copy of the data folder in which every file is broken in some way: it starts, runs,
# quits on Escape with status 0, and standard error holds only lines that name a broken file, each of them.
set -u
zorv=$(realpath "$1")
repo=$PWD
[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
[ -f data/music/nylat.mp3 ] && [ -f data/digital.ttf ] || { echo "data not built: skipped"; exit 77; }

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cp -r data "$work/data"
cd "$work"

# One damage per file, cycling through the kinds a real machine can present.
head -c 65536 /dev/urandom >data/music/nylat.mp3
: >data/digital.ttf
head -c 30000 data/gfx/heightMap.bmp >data/gfx/heightMap.bmp.cut && mv data/gfx/heightMap.bmp.cut data/gfx/heightMap.bmp
printf '<demo><track name="main"><effectnode name="landscape" startTime="0" stop' >data/script.xml
kinds=(missing empty truncated random wrong-format)
i=0
for png in data/gfx/*.png; do
  case ${kinds[$((i % ${#kinds[@]}))]} in
    missing) rm "$png" ;;
    empty) : >"$png" ;;
    truncated) head -c 300 "$png" >"$png.cut" && mv "$png.cut" "$png" ;;
    random) head -c 4096 /dev/urandom >"$png" ;;
    wrong-format) cp data/gfx/heightMap.bmp "$png" ;;
  esac
  i=$((i + 1))
done
for font in data/readout/*; do
  case ${kinds[$((i % ${#kinds[@]}))]} in
    missing) rm "$font" ;;
    empty) : >"$font" ;;
    truncated) head -c 300 "$font" >"$font.cut" && mv "$font.cut" "$font" ;;
    *) head -c 4096 /dev/urandom >"$font" ;;
  esac
  i=$((i + 1))
done

"$zorv" --no-fullscreen >stdout 2>stderr &
pid=$!
# Polled, not --sync: test programs on the same display open and close windows while xdotool walks them.
wid=
for _ in $(seq 120); do
  wid=$(xdotool search --name '^zorv$' 2>/dev/null | head -n 1)
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
[ -n "$wid" ] || { echo "FAIL: no window named zorv"; cat stderr; exit 1; }
sleep 2  # some frames with nothing usable
xdotool key --window "$wid" Escape 2>/dev/null || xdotool key Escape
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && { echo "FAIL: still running 5 s after Escape"; exit 1; }
wait "$pid"
status=$?
pid=
fail=0
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; fail=1; }

# Every broken file is named; every line names a broken file.
for file in data/music/nylat.mp3 data/digital.ttf data/gfx/heightMap.bmp data/script.xml \
            $(cd "$repo" && ls data/gfx/*.png data/readout/*); do
  grep -q -F "\"$file\"" stderr || grep -q -F " $file;" stderr || { echo "FAIL: no line about $file"; fail=1; }
done
while IFS= read -r line; do
  named=0
  for file in data/music/nylat.mp3 data/digital.ttf data/gfx/heightMap.bmp data/script.xml data/gfx/ data/readout/; do
    case $line in *"$file"*) named=1 ;; esac
  done
  [ $named -eq 1 ] || { echo "FAIL: line about no broken file: $line"; fail=1; }
done <stderr
echo "standard error ($(wc -l <stderr) lines):"
cat stderr
exit $fail
