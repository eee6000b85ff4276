#!/usr/bin/env bash
# Started where it cannot run, the program prints one line saying why and what to do, and exits with status 1.
set -u
zorv=$(realpath "$1")
repo=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# expect NAME DIR PATTERN ENV...: run zorv in DIR with ENV; one line on stderr matching PATTERN, status 1.
expect() {
  local name=$1 dir=$2 pattern=$3
  shift 3
  (cd "$dir" && timeout 20 env "$@" "$zorv" --no-fullscreen >"$work/stdout" 2>"$work/stderr")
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

mkdir "$work/elsewhere"
expect "no data folder" "$work/elsewhere" "no \"data\" folder in $work/elsewhere; .*\./run\.sh" DISPLAY="${DISPLAY:-}"
expect "DISPLAY not set" "$repo" "no display \(DISPLAY is not set" -u DISPLAY
expect "display unreachable" "$repo" "cannot open the display \":99999\"" DISPLAY=:99999
exit $fail
