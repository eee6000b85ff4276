#!/usr/bin/env bash
# Builds one commit twice from clean clones, in two folders of different names and depths, one after the other
# with a different time zone, locale and umask, installs each, packs each with cpack, and compares: every
# installed file (program, data, manual page, icons, metainfo) and every package must be identical byte for byte.
# Usage: scripts/reproducible.sh [COMMIT] (default HEAD; needs what scripts/setup.sh installs). Takes about as long
# as two builds without the tests; run before a release.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
commit=$(git rev-parse "${1:-HEAD}")
jobs=2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build() {  # build DIR TZ LOCALE UMASK: clone, build, install into DIR/root and pack into DIR/pkg
  local dir=$1
  mkdir -p "$dir"
  git clone -q "$repo" "$dir/zorv"
  git -C "$dir/zorv" checkout -q "$commit"
  (
    cd "$dir/zorv"
    umask "$4"
    export TZ=$2 LC_ALL=$3
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >"$dir/configure.log"
    cmake --build build -j "$jobs" >"$dir/build.log"
    DESTDIR="$dir/root" cmake --install build --prefix /usr >"$dir/install.log"
    (cd build && cpack -B "$dir/pkg" >"$dir/cpack.log" 2>&1)
  ) || { echo "FAIL: the build in $dir failed; its logs are in $dir"; trap - EXIT; exit 1; }
  echo "built $commit in $dir/zorv at $(date -u +%H:%M:%S) UTC"
}
build "$work/first" UTC C.UTF-8 022
sleep 2
build "$work/second/a/much/longer/folder" Pacific/Auckland C 002
first=$work/first second=$work/second/a/much/longer/folder

fail=0
listing() {  # listing ROOT: every file and link under ROOT with its type, mode, link target and checksum
  (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | while read -r f; do
    if [ -L "$f" ]; then echo "$f link -> $(readlink "$f")"
    elif [ -d "$f" ]; then echo "$f folder $(stat -c %a "$f")"
    else echo "$f file $(stat -c %a "$f") $(sha256sum <"$f" | cut -d' ' -f1)"; fi
  done)
}
if diff <(listing "$first/root") <(listing "$second/root") >"$work/installed.diff"; then
  echo "ok: installed trees identical ($(find "$first/root" ! -type d | wc -l) files and links)"
else
  echo "FAIL: installed trees differ:"; cat "$work/installed.diff"; fail=1
fi
for package in $(cd "$first/pkg" && ls -- *.deb *.ddeb *.tar.gz); do
  if cmp -s "$first/pkg/$package" "$second/pkg/$package"; then
    echo "ok: $package identical ($(sha256sum <"$first/pkg/$package" | cut -c1-16))"
  else
    echo "FAIL: $package differs"; fail=1
  fi
done
[ $fail = 0 ] || { trap - EXIT; echo "both builds are kept in $work (diffoscope compares packages in depth)"; }
exit $fail
