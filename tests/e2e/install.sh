#!/usr/bin/env bash
# Installed like a program: `cmake --install` into a temporary DESTDIR puts every piece in its place; the installed
# program, started from an unrelated folder, draws the same still as the build tree's; ZORV_DATA wins over the
# working directory's data/; --help and --version answer without data or display; an unknown switch is warned
# about and the show starts; cpack's two .debs (program, data) together and the archive hold the same tree, the
# program's .deb depends on the data's at its version and on the packages of the libraries it links, its program is
# hardened and stripped with the symbols in the -dbgsym package; lintian finds no error or warning in either .deb,
# AppStream and the desktop entry validate. Nothing is installed on the machine.
set -u
. "$(dirname "$0")/../support/show_window.sh"
zorv=$(realpath "$1")
build=$(realpath "$2")
repo=$PWD
[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli hardening-check apt-get readelf man objdump \
            ldconfig compare identify xdotool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(realpath "$(mktemp -d)")
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail=0
check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then printf 'FAIL: %s:\n  expected: %s\n  got:      %s\n' "$1" "$2" "$3"; fail=1; return 1; fi
  echo "ok: $1"
}
version=$(sed -n 's/^project(zorv VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# --- The install: every file in its place under the prefix, nothing else.
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1
check "cmake --install status" 0 $? || cat "$work/install.log"
root=$work/root/usr
expected=$( {
  echo bin/zorv
  echo share/zorv/data/script.xml
  echo share/zorv/data/digital.ttf
  printf 'share/zorv/data/readout/%s\n' 6x13.pcf.gz 9x18.pcf.gz 12x24.pcf.gz
  echo share/zorv/data/music/nylat.mp3
  (cd data/gfx && find . -type f ! -name '.*') | sed 's|^\./|share/zorv/data/gfx/|'
  echo share/applications/zorv.desktop
  echo share/metainfo/org.example.zorv.metainfo.xml
  echo share/icons/hicolor/48x48/apps/zorv.png
  echo share/icons/hicolor/256x256/apps/zorv.png
  echo share/man/man6/zorv.6.gz
  printf 'share/doc/zorv/%s\n' README.md copyright changelog.gz
  (cd docs && find . -type f \( -name '*.md' -o -name '*.png' \)) | sed 's|^\./|share/doc/zorv/docs/|'
} | sort)
installed=$(cd "$root" && find . ! -type d | sed 's|^\./||' | sort)
check "installed files" "$expected" "$installed"
# The installed README's pages and pictures are where its links say, and so are the pages' own.
for page in "$root"/share/doc/zorv/README.md "$root"/share/doc/zorv/docs/*.md; do
  for target in $(grep -oE '\]\([^)#[:space:]]+|src="[^"]+' "$page" | sed -E 's/^(\]\(|src=")//' | grep -v '://'); do
    [ -e "$(dirname "$page")/$target" ] || { echo "FAIL: installed ${page#"$root"/} links to $target, which is not there"; fail=1; }
  done
done
for file in script.xml music/nylat.mp3 $(cd data && find gfx -type f ! -name '.*'); do
  cmp -s "data/$file" "$root/share/zorv/data/$file" || { echo "FAIL: installed $file differs from data/$file"; fail=1; }
done
# The font is a link to Debian's file, not a copy; relative, as the prefix is the font's own (/usr).
font=$root/share/zorv/data/digital.ttf
font_link=../../fonts/truetype/dseg/DSEG14Classic-Regular.ttf
check "font is a link" yes "$([ -L "$font" ] && echo yes)"
check "font link target" "$font_link" "$(readlink "$font")"
# The install root stands for / with fonts-dseg installed: the font's file is there too (as a link to this
# machine's), so the relative link resolves and the installed program below runs as from the package.
mkdir -p "$work/root/usr/share/fonts/truetype/dseg"
ln -s /usr/share/fonts/truetype/dseg/DSEG14Classic-Regular.ttf "$work/root/usr/share/fonts/truetype/dseg/"
cmp -s "$font" data/digital.ttf || { echo "FAIL: the linked font is not the show's font"; fail=1; }
# The readout's fonts are copies (a package may not depend on an X font package).
for name in 6x13 9x18 12x24; do
  copy=$root/share/zorv/data/readout/$name.pcf.gz
  check "readout font $name is a file" yes "$([ -f "$copy" ] && [ ! -L "$copy" ] && echo yes)"
  cmp -s "$copy" "data/readout/$name.pcf.gz" || { echo "FAIL: the installed $name is not the readout's font"; fail=1; }
done
# Desktop entry: valid, starts the installed program fullscreen (no switch), with the installed icon.
desktop=$root/share/applications/zorv.desktop
desktop-file-validate "$desktop" || { echo "FAIL: desktop-file-validate"; fail=1; }
check "desktop entry's command" "Exec=zorv" "$(grep -m1 '^Exec=' "$desktop")"
check "desktop entry's icon" "Icon=zorv" "$(grep '^Icon=' "$desktop")"
# AppStream: the metadata, with the desktop entry and icons beside it, validates without errors or warnings (the
# screenshots' addresses are not fetched: --no-net).
appstreamcli validate --no-net --pedantic "$root/share/metainfo/org.example.zorv.metainfo.xml" >"$work/as.out" 2>&1
check "appstreamcli validate status" 0 $? || cat "$work/as.out"
appstreamcli validate-tree --no-net "$work/root" >"$work/astree.out" 2>&1
check "appstreamcli validate-tree status" 0 $? || cat "$work/astree.out"
grep -E '^[EW]:' "$work/as.out" "$work/astree.out" && { echo "FAIL: AppStream errors or warnings"; fail=1; }
for size in 48 256; do
  check "icon size $size" "${size}x${size}" "$(identify -format '%wx%h' "$root/share/icons/hicolor/${size}x${size}/apps/zorv.png")"
done
# Manual page: section 6, formats without a warning, lists the switches.
page=$(MANWIDTH=80 man --warnings -l "$root/share/man/man6/zorv.6.gz" 2>"$work/man.err")
check "man page warnings" "" "$(cat "$work/man.err")"
check "man page header" "ZORV(6)" "$(echo "$page" | head -n 1 | awk '{print $1}')"
for switch in --no-fullscreen --capture-frames --help --version; do
  echo "$page" | grep -q -- "$switch" || { echo "FAIL: man page lacks $switch"; fail=1; }
done
# Machine-readable copyright: the format line, the project's paragraph and the font's licence.
copyright=$root/share/doc/zorv/copyright
check "copyright format" "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$(head -n 1 "$copyright")"
for line in "Files: *" "Files: data/digital.ttf" "License: OFL-1.1" "License: Expat" "License: public-domain" \
            "License: Sony"; do
  grep -qxF "$line" "$copyright" || { echo "FAIL: copyright lacks '$line'"; fail=1; }
done

# --- The installed program from an unrelated folder, and the build tree's program from there too, draw the still
# the build tree draws from the repository root.
mkdir "$work/elsewhere"
still() {  # still OUT PROGRAM DIR ENV...: one still at 20 s (letters and all) into OUT, from DIR
  local out=$1 program=$2 dir=$3
  shift 3
  (cd "$dir" && env "$@" "$program" --capture-frames "$out" --at 20000 --lead 1000 --fps 15 >/dev/null 2>"$out.err")
}
still "$work/built" "$zorv" "$repo"
check "build tree still status" 0 $? || cat "$work/built.err"
still "$work/installed" "$root/bin/zorv" "$work/elsewhere"
check "installed still status" 0 $? || cat "$work/installed.err"
check "installed program's stderr" "" "$(cat "$work/installed.err")"
still "$work/fromhere" "$zorv" "$work/elsewhere"
check "build tree program from elsewhere, status" 0 $? || cat "$work/fromhere.err"
for run in installed fromhere; do
  differing=$(compare -metric AE "$work/built/frame-020000.png" "$work/$run/frame-020000.png" null: 2>&1)
  check "$run still: pixels differing from the build tree's" 0 "$differing"
done

# --- ZORV_DATA wins over the working directory's data/: a file missing only there is reported by its path there.
cp -R "$root/share/zorv/data" "$work/mydata"
rm "$work/mydata/gfx/grid.png"
(cd "$repo" && ZORV_DATA="$work/mydata" "$root/bin/zorv" --capture-frames "$work/mine" --at 0 --fps 15 \
  >/dev/null 2>"$work/mine.err")
check "ZORV_DATA run status" 0 $?
grep -qF "couldn't open \"$work/mydata/gfx/grid.png\"" "$work/mine.err" ||
  { echo "FAIL: no line about the file missing under ZORV_DATA:"; cat "$work/mine.err"; fail=1; }

# --- --help and --version: no data, no display, no window; status 0, nothing on stderr.
(cd "$work/elsewhere" && env -u DISPLAY "$root/bin/zorv" --help >"$work/help.out" 2>"$work/help.err")
check "--help status" 0 $?
check "--help stderr" "" "$(cat "$work/help.err")"
check "--help first line" "Usage: zorv [SWITCH]..." "$(head -n 1 "$work/help.out")"
# The two sections of the pages that name switches, each up to the next heading.
page_switches=$(awk '/^#/ { inside = ($0 == "## Switches" || $0 == "# Recording a video") } inside' \
  docs/running.md docs/recording.md | grep -oE -- '--[a-z][a-z-]*[a-z]' | sort -u)
check "--help lists the pages' switches" "$page_switches" \
  "$(grep -oE -- '--[a-z][a-z-]*[a-z]' "$work/help.out" | sort -u)"
(cd "$work/elsewhere" && env -u DISPLAY "$root/bin/zorv" --version >"$work/version.out" 2>&1)
check "--version status" 0 $?
if git rev-parse --git-dir >/dev/null 2>&1; then
  line=$(cat "$work/version.out")
  commit=$(echo "$line" | sed -n "s/^zorv $version (git \([0-9a-f]\{12\}\)\(-dirty\)\{0,1\})\$/\1/p")
  [ -n "$commit" ] && git rev-parse -q --verify "$commit^{commit}" >/dev/null ||
    { echo "FAIL: --version says '$line', not 'zorv $version (git <commit of this repository>)'"; fail=1; }
else
  check "--version" "zorv $version" "$(cat "$work/version.out")"
fi

# --- An unknown switch: one warning naming it, and the installed show starts as usual and quits on Escape.
(cd "$work/elsewhere" && exec "$root/bin/zorv" --no-fullscreen --bogus-switch >/dev/null 2>"$work/unknown.err") &
pid=$!
wid=$(find_show_window "$pid" 120)
if [ -z "$wid" ]; then
  echo "FAIL: no show window after an unknown switch"; cat "$work/unknown.err"; fail=1
else
  xdotool key --window "$wid" Escape 2>/dev/null || xdotool key Escape
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  wait "$pid"
  check "show with an unknown switch, status" 0 $?
fi
pid=
check "unknown switch warning" 'zorv: unknown switch "--bogus-switch" ignored; zorv --help lists the switches' \
  "$(cat "$work/unknown.err")"

# --- Packages: the two .debs together and the archive hold the installed tree, the data's .deb its own
# documentation besides; dependencies, hardening, debug symbols and lintian.
(cd "$build" && cpack -B "$work/pkg" >"$work/cpack.log" 2>&1)
check "cpack status" 0 $? || tail -n 20 "$work/cpack.log"
deb=$work/pkg/zorv_${version}_amd64.deb
data_deb=$work/pkg/zorv-data_${version}_all.deb
dbgsym=$work/pkg/zorv-dbgsym_${version}_amd64.ddeb
archive=$work/pkg/zorv_${version}_amd64.tar.gz
files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort; }
data_doc=$(printf 'usr/share/doc/zorv-data/%s\n' changelog.gz copyright)
check "program .deb: everything but the data" "$(echo "$installed" | grep -v '^share/zorv/' | sed 's|^|usr/|')" \
  "$(files "$deb")"
check "data .deb: the data and its documentation" \
  "$( (echo "$installed" | grep '^share/zorv/' | sed 's|^|usr/|'; echo "$data_doc") | sort)" "$(files "$data_deb")"
check "data .deb's documentation" "$(cat packaging/copyright)" \
  "$(dpkg-deb --fsys-tarfile "$data_deb" | tar -xOf - ./usr/share/doc/zorv-data/copyright)"
check "deb font link" "$font_link" \
  "$(dpkg-deb -c "$data_deb" | awk '$6 == "./usr/share/zorv/data/digital.ttf" {print $8}')"
check "archive contents" "$installed" \
  "$(tar tzf "$archive" | grep -v '/$' | sed 's|^[^/]*/||' | sort)"
# The archive unpacks anywhere, so its font link names the system's file.
check "archive font link" /usr/share/fonts/truetype/dseg/DSEG14Classic-Regular.ttf \
  "$(tar tvzf "$archive" | awk '$6 ~ /share\/zorv\/data\/digital.ttf$/ {print $8}')"
check "architectures" "amd64 all" "$(dpkg-deb -f "$deb" Architecture) $(dpkg-deb -f "$data_deb" Architecture)"
check "versions" "$version $version" "$(dpkg-deb -f "$deb" Version) $(dpkg-deb -f "$data_deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
depends_names=$(echo "$depends" | tr ',|' '\n\n' | awk '{print $1}')
echo "$depends" | tr ',' '\n' | sed 's/^ *//' | grep -qxF "zorv-data (= $version)" ||
  { echo "FAIL: Depends lacks 'zorv-data (= $version)': $depends"; fail=1; }
# Each library the program names (NEEDED) comes from a Debian package that the .deb depends on.
for soname in $(objdump -p "$root/bin/zorv" | awk '$1 == "NEEDED" {print $2}'); do
  path=$(ldconfig -p | awk -v n="$soname" '$1 == n && /x86-64/ {print $NF; exit}')
  package=$( (dpkg -S "$path" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null || dpkg -S "${path#/usr}" 2>/dev/null) |
    head -n 1 | cut -d: -f1)
  [ -n "$package" ] && echo "$depends_names" | grep -qxF "$package" ||
    { echo "FAIL: $soname ($path, package '$package') is not in Depends: $depends"; fail=1; }
done
check "data's Depends" fonts-dseg "$(dpkg-deb -f "$data_deb" Depends)"
check "Recommends" ffmpeg "$(dpkg-deb -f "$deb" Recommends)"
# apt takes both packages together (simulated: nothing is installed).
apt-get install --simulate -q "$deb" "$data_deb" >"$work/apt.out" 2>&1
check "apt-get install --simulate status" 0 $? || tail -n 20 "$work/apt.out"
for name in zorv zorv-data; do
  grep -q "^Inst $name (" "$work/apt.out" || { echo "FAIL: apt would not install $name"; tail -n 20 "$work/apt.out"; fail=1; }
done
# The packaged program: hardened, stripped of debug data and the .comment section, and pointing by build ID at the
# debug symbols in the -dbgsym package.
dpkg-deb -x "$deb" "$work/unpacked"
program=$work/unpacked/usr/bin/zorv
# Control-flow protection cannot pass on Debian 12: its C start files lack the property (see CMakeLists.txt).
hardening-check --nocfprotection "$program" >"$work/hardening.out" 2>&1
check "hardening-check status" 0 $? || cat "$work/hardening.out"
sections=$(readelf -S -W "$program" | awk '{for (i = 1; i <= NF; i++) if ($i ~ /^\./) {print $i; break}}')
for section in .debug_info .symtab .comment; do
  echo "$sections" | grep -qxF "$section" && { echo "FAIL: the packaged program has a $section section"; fail=1; }
done
echo "$sections" | grep -qxF .gnu_debuglink || { echo "FAIL: the packaged program has no .gnu_debuglink"; fail=1; }
build_id=$(readelf -n "$program" | awk '/Build ID:/ {print $3}')
debug_file=usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
check "dbgsym contents" "$(printf '%s\n' "$debug_file" usr/share/doc/zorv-dbgsym | sort)" "$(files "$dbgsym")"
check "dbgsym's documentation link" zorv "$(dpkg-deb -c "$dbgsym" | awk '$6 == "./usr/share/doc/zorv-dbgsym" {print $8}')"
check "dbgsym's package" "zorv-dbgsym $version" "$(dpkg-deb -f "$dbgsym" Package Version | awk '{print $2}' | paste -sd' ')"
dpkg-deb -x "$dbgsym" "$work/dbgsym"
readelf -S -W "$work/dbgsym/$debug_file" 2>/dev/null | grep -q ' \.debug_info ' ||
  { echo "FAIL: the -dbgsym file holds no .debug_info"; fail=1; }
lintian --fail-on error,warning "$deb" "$data_deb" >"$work/lintian.out" 2>&1
check "lintian status (no errors, no warnings)" 0 $?
cat "$work/lintian.out"
exit $fail
