#!/usr/bin/env bash
# Builds the Debian package from the build folder into a temporary folder, checks its files and
# control fields, unpacks it and runs the programs from there; the desktop file, the AppStream
# metadata and the catalogue's MIME type must pass their tools.
# Usage: deb.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack=$1 build=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
id=io.github.sumvane.Sumvane

if ! "$cpack" -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack could not build the package"
fi
arch=$(dpkg --print-architecture)
deb=$work/out/sumvane_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb") among: $(ls "$work/out")"

# Exactly these files, owned by root, nothing else (no headers, libraries or build leftovers).
expected=(
  usr/bin/sumvane usr/bin/sumvane-cli
  usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml
  usr/share/mime/packages/$id.xml usr/share/icons/hicolor/scalable/apps/$id.svg
  usr/share/man/man1/sumvane.1.gz usr/share/man/man1/sumvane-cli.1.gz
  usr/lib/systemd/user/sumvane-verify@.service usr/lib/systemd/user/sumvane-verify@.timer
)
sizes=(16 24 32 48 64 128 256)
for size in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${size}x$size/apps/$id.png"); done
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' <<<"$listing" | sort)
diff <(printf '%s\n' "${expected[@]}" | sort) <(printf '%s\n' "$files") >&2 ||
  fail "the package's files differ from the expected ones (< expected, > packaged)"
awk '$2 != "root/root" {exit 1}' <<<"$listing" || fail "files not owned by root: $listing"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = sumvane ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
for dependency in libc6 libqt6core6 libqt6gui6 libqt6widgets6 zlib1g libexpat1 libpcre2-16-0 fonts-wqy-microhei; do
  grep -Eq "(^|, )$dependency( |,|$)" <<<"$depends" || fail "Depends lacks $dependency: $depends"
done
grep -q qt6-translations-l10n <<<"$(field Recommends)" || fail "Recommends: $(field Recommends)"
grep -Eq '^[^<]+ <[^@>]+@[^>]+>$' <<<"$(field Maintainer)" || fail "Maintainer: $(field Maintainer)"
description=$(field Description)
[ "$(wc -l <<<"$description")" -ge 3 ] && [ -n "$(head -n1 <<<"$description")" ] ||
  fail "Description needs a summary line and a long text: $description"

# The programs, run from the unpacked package: versions, and an MD5 line as md5sum writes it.
root=$work/root
dpkg-deb -x "$deb" "$root"
[ "$("$root/usr/bin/sumvane-cli" --version | head -n1)" = "sumvane-cli $version" ] || fail "sumvane-cli --version"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/sumvane" --version | head -n1)" = \
  "sumvane $version" ] || fail "sumvane --version without a display"
mkdir "$work/files"
seq 1 50000 >"$work/files/numbers.txt"
(cd "$work/files" && md5sum numbers.txt) >"$work/expected.md5"
(cd "$work/files" && "$root/usr/bin/sumvane-cli" md5 numbers.txt) >"$work/actual.md5"
cmp -s "$work/expected.md5" "$work/actual.md5" || fail "md5 wrote '$(cat "$work/actual.md5")', md5sum '$(cat "$work/expected.md5")'"
for program in sumvane sumvane-cli; do
  sections=$(readelf -S "$root/usr/bin/$program")
  ! grep -q '\.debug_info' <<<"$sections" || fail "$program is not stripped"
  page=$(zcat "$root/usr/share/man/man1/$program.1.gz")
  grep -q "^\.TH ${program^^} \"1\" .*\"$program $version\"" <<<"$page" ||
    fail "the manual page of $program has no title with its version"
done

# The scheduled verification runs only once the user enables it: the package enables nothing (no
# maintainer scripts, no links in the files above), and its units work.
control=$(dpkg-deb -I "$deb")
! grep -Eq '^ +[0-9]+ bytes, +[0-9]+ lines +\*? *(pre|post)(inst|rm) ' <<<"$control" ||
  fail "the package has maintainer scripts: $control"
grep -Fq 'sumvane\-verify@.timer' <<<"$(zcat "$root/usr/share/man/man1/sumvane-cli.1.gz")" ||
  fail "the manual page of sumvane-cli does not tell how to enable the timer"
"$(dirname "$0")/verifyunits.sh" "$root" || fail "the scheduled verification units"

# Each PNG icon has the size its folder names (width and height from the PNG header).
for size in "${sizes[@]}"; do
  read -r width height < <(od -An -tu1 -j16 -N8 "$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png" |
    awk '{print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8}')
  [ "$width $height" = "$size $size" ] || fail "the ${size}x$size icon is ${width}x$height"
done
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "the AppStream metadata has no release $version"

if command -v desktop-file-validate >/dev/null; then
  # Not even a hint: the file is clean and stays so.
  hints=$(desktop-file-validate "$root/usr/share/applications/$id.desktop" 2>&1) && [ -z "$hints" ] ||
    fail "desktop-file-validate: $hints"
else
  echo "desktop-file-validate not installed: not checked"
fi
if command -v appstreamcli >/dev/null; then
  # The whole tree, so that the desktop file the metadata launches must be there too.
  appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
else
  echo "appstreamcli not installed: not checked"
fi

# A catalogue made by the packaged sumvane-cli is known by its content; other .dat files are not
# taken over.
if command -v update-mime-database >/dev/null && command -v gio >/dev/null; then
  mkdir -p "$work/data/mime/packages" "$work/home"
  cp "$root/usr/share/mime/packages/$id.xml" "$work/data/mime/packages/"
  update-mime-database "$work/data/mime" 2>/dev/null
  "$root/usr/bin/sumvane-cli" add "$work/catalogue.dat" "$work/files" >/dev/null 2>&1 || fail "sumvane-cli add"
  echo "plain text" >"$work/notes.dat"
  type_of() {
    XDG_DATA_HOME=$work/home XDG_DATA_DIRS=$work/data:/usr/share gio info -a standard::content-type "$1" |
      sed -n 's/^ *standard::content-type: //p'
  }
  [ "$(type_of "$work/catalogue.dat")" = application/x-sumvane-catalogue ] ||
    fail "a catalogue is taken for $(type_of "$work/catalogue.dat")"
  [ "$(type_of "$work/notes.dat")" = text/plain ] || fail "a text .dat file is taken for $(type_of "$work/notes.dat")"
else
  echo "update-mime-database or gio not installed: the MIME type not checked"
fi
echo "package $(basename "$deb") checked"
