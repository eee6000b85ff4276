#!/usr/bin/env bash
# The pages' own check: runs every command block of README.md and docs/*.md marked as runnable, at reduced
# length, and checks that every relative link and picture on those pages leads to a file (and heading) that exists.
#
# The marker: a fenced block whose info string is "sh runnable" (```sh runnable); a plain ```sh block is only shown.
# Each marked block runs as one bash script (-e, pipefail) on an X server of this check's own (a page's xvfb-run
# runs its command there: parallel xvfb-run -a can pick the same display), from a scratch folder that mirrors the
# repository's top: build is the build tree under test, docs/ a copy (so remade pictures land
# there), everything else a link. Long runs are cut short by switches the programs already have, put after each
# program's own arguments (before any pipe, redirection or comment) so that they win over the page's:
#   build/zorv               --length 500 --lead 0     (half a second of video; each still drawn alone)
#   build/tools/bench/bench  --frames 2 --block 1 --starts 1 --capture-frames 2
#
#   tests/docs/check_pages.sh BUILD_DIR     (from the repository's top)
set -uo pipefail
build=$(cd "${1:?usage: check_pages.sh BUILD_DIR}" && pwd)
pages=(README.md docs/*.md)
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
fail=0

# --- Links: [text](target) and src="target" outside code blocks; web addresses are not followed.
# The anchors a page offers: its headings as the web view names them (lower case, punctuation dropped, - for spaces).
anchors() {
  awk '/^```/ { code = !code; next } !code && /^#+ / { sub(/^#+ +/, ""); print }' "$1" |
    tr 'A-Z' 'a-z' | sed -e 's/[^a-z0-9 _-]//g' -e 's/ /-/g'
}
links=0
for page in "${pages[@]}"; do
  dir=$(dirname "$page")
  while IFS= read -r target; do
    case "$target" in http://* | https://* | mailto:*) continue ;; esac
    links=$((links + 1))
    path=${target%%#*}
    anchor=""
    [ "$path" != "$target" ] && anchor=${target#*#}
    file=$page
    [ -n "$path" ] && file="$dir/$path"
    if [ ! -e "$file" ]; then
      echo "FAIL: $page links to $target, and $file does not exist"
      fail=1
    elif [ -n "$anchor" ] && ! anchors "$file" | grep -qxF -- "$anchor"; then
      echo "FAIL: $page links to $target, and $file has no heading for #$anchor"
      fail=1
    fi
  done < <(awk '/^```/ { code = !code; next } !code' "$page" |
             grep -oE '\]\([^) ]+\)|src="[^"]+"' | sed -E 's/^\]\((.*)\)$/\1/; s/^src="(.*)"$/\1/')
done

# --- The runnable blocks, each into a script of its own that names its page and line.
mkdir -p "$work/blocks"
awk -v out="$work/blocks" '
  FNR == 1 { inside = 0 }
  /^```/ {
    if (inside) { inside = 0; close(script); next }
    if ($0 ~ /^```sh runnable[ \t]*$/) {
      n++; script = sprintf("%s/%03d.sh", out, n); inside = 1
      printf "# %s:%d\n", FILENAME, FNR > script
      next
    }
  }
  inside { print > script }
' "${pages[@]}"

# The shortening switches of a program run as a command (first on its line, after a pipe or list, after variables
# or xvfb-run), after its own arguments: before the first pipe, list, redirection or comment.
shorten() {
  awk -v program="$1" -v extra="$2" '{
    at = index($0 " ", program " ")
    before = substr($0, 1, at - 1)
    command = before ~ /^ *([A-Z_]+=[^ ]* +)*$/ || before ~ /(\||;|&&) *$/ || before ~ /^ *xvfb-run [^|;&]*$/
    if (at && command) {
      head = substr($0, 1, at + length(program) - 1); rest = substr($0, at + length(program))
      if (match(rest, / +([0-9]*[<>]|[|;&#])/))
        rest = substr(rest, 1, RSTART - 1) " " extra substr(rest, RSTART)
      else
        rest = rest " " extra
      $0 = head rest
    }
    print
  }'
}

# The scratch top: the build tree under test, a copy of docs/, links to the rest.
top="$work/top"
mkdir -p "$top"
for entry in * .[!.]*; do
  case "$entry" in build* | docs | .git) continue ;; esac
  [ -e "$entry" ] && ln -s "$PWD/$entry" "$top/$entry"
done
ln -s "$build" "$top/build"
cp -R docs "$top/docs"

# The X server, on a display number it picks itself.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.err" &
server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: no X server"; cat "$work/xvfb.err"; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")
# Put before every block: xvfb-run's own switches are dropped and the command runs on this server.
cat > "$work/prelude.sh" <<'PRELUDE'
xvfb-run() {
  while [ $# -gt 0 ]; do
    case $1 in -a | --auto-servernum) shift ;; -s | --server-args) shift 2 ;; *) break ;; esac
  done
  "$@"
}
PRELUDE

blocks=0
started=$SECONDS
for block in "$work"/blocks/*.sh; do
  [ -e "$block" ] || continue
  blocks=$((blocks + 1))
  where=$(head -n 1 "$block" | cut -c3-)
  shorten build/zorv "--length 500 --lead 0" < "$block" |
    shorten build/tools/bench/bench "--frames 2 --block 1 --starts 1 --capture-frames 2" |
    cat "$work/prelude.sh" - > "$block.short"
  begun=$SECONDS
  if (cd "$top" && bash -e -o pipefail "$block.short") > "$block.log" 2>&1; then
    echo "ok   $where ($((SECONDS - begun)) s)"
  else
    echo "FAIL: the block at $where, as run:"
    sed '1,/^}$/d; s/^/    /' "$block.short"
    echo "  its output, last lines:"
    tail -n 20 "$block.log" | sed 's/^/    /'
    fail=1
  fi
done
if [ "$blocks" -eq 0 ]; then
  echo "FAIL: no block marked runnable in ${pages[*]}"
  fail=1
fi
echo "$blocks runnable blocks in $((SECONDS - started)) s; $links relative links and pictures"
exit $fail
