#!/usr/bin/env bash
# Started where it cannot run, the program prints one line saying why and what to do, and exits with status 1.
set -u
zorv=$(realpath "$1")
repo=$PWD
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
fail=0

# expect NAME DIR PROGRAM PATTERN ENV...: run PROGRAM in DIR with ENV; one line on stderr matching PATTERN, status 1.
expect() {
  local name=$1 dir=$2 program=$3 pattern=$4
  shift 4
  (cd "$dir" && timeout 20 env "$@" "$program" --no-fullscreen >"$work/stdout" 2>"$work/stderr")
  local status=$?
  local lines
  lines=$(wc -l <"$work/stderr")
  if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -q -E "$pattern" "$work/stderr" || [ -s "$work/stdout" ]; then
    echo "FAIL: $name: status $status, $lines lines on stderr:"
    cat "$work/stderr" "$work/stdout"
    fail=1
  else
    echo "ok: $name: $(cat "$work/stderr")"
  fi
}

# A copy of the program outside its build tree and with no data installed beside it: every place is named.
mkdir -p "$work/elsewhere" "$work/lone/bin"
cp "$zorv" "$work/lone/bin/zorv"
looked="looked in $work/elsewhere/data \(the working directory\), $work/lone/share/zorv/data \(installed with the program\);"
expect "no data folder" "$work/elsewhere" "$work/lone/bin/zorv" \
  "^zorv: found no data folder; $looked .*\./run\.sh.*ZORV_DATA=DIR\$" DISPLAY="${DISPLAY:-}" ZORV_DATA=
# ZORV_DATA is the only place looked at, even beside a data/ folder.
expect "ZORV_DATA names no folder" "$repo" "$zorv" "^zorv: found no data folder; looked in $work/none \(ZORV_DATA\);" \
  DISPLAY="${DISPLAY:-}" ZORV_DATA="$work/none"
expect "DISPLAY not set" "$repo" "$zorv" "no display \(DISPLAY is not set" -u DISPLAY
expect "display unreachable" "$repo" "$zorv" "cannot open the display \":99999\"" DISPLAY=:99999
exit $fail
