#!/usr/bin/env bash
# Takes a screenshot of the main window in each language, with a small demo catalogue loaded, on a
# virtual X server: docs/screenshot-en.png and docs/screenshot-zh.png. Builds the programs first.
# With BUILD_DIR set, the programs are taken from that build folder as they are, unbuilt.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath -m "${BUILD_DIR:-build}")

if [ "${1:-}" != --on-display ]; then
  [ -n "${BUILD_DIR:-}" ] || ./scripts/build.sh --target sumvane sumvane-cli
  exec env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1024x768x24" "$0" --on-display
fi

work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
# The settings of this run stay here, away from the user's own.
export XDG_CONFIG_HOME=$work/config

# The demo: a few files with fixed contents, two of them equal, read into a catalogue and digested.
mkdir -p "$work/Photos/2023" "$work/Documents"
for name in beach harbour lighthouse market; do
  seq 1 $((${#name} * 40000)) | sed "s/^/$name /" >"$work/Photos/$name.jpg"
done
cp "$work/Photos/beach.jpg" "$work/Photos/beach (copy).jpg"
seq 1 90000 >"$work/Photos/2023/snow.jpg"
seq 1 3000 >"$work/Documents/report.txt"
seq 1 900 | sed 's/^/row,/' >"$work/Documents/budget.csv"
# Fixed dates, so that the same program gives the same pictures.
export TZ=UTC
find "$work/Photos" "$work/Documents" -type f -exec touch -d '2024-05-18 10:30:00' {} +
"$build/src/cli/sumvane-cli" add "$work/demo.dat" "$work/Photos" "$work/Documents" >/dev/null

# The main window's id once it is mapped.
main_window() {
  local id
  id=$(xwininfo -root -tree | awk '/"Sumvane": \("sumvane" "Sumvane"\)/ {print $1; exit}')
  [ -n "$id" ] && xwininfo -id "$id" | grep -q "Map State: IsViewable" && echo "$id"
}

mkdir -p "$root/docs"
for lang in en zh; do
  # Dates and sizes in the formats of the language's usual locale.
  locale=en_US.UTF-8
  [ "$lang" = zh ] && locale=zh_CN.UTF-8
  LC_ALL=$locale LANG=$locale "$build/src/app/sumvane" --lang "$lang" "$work/demo.dat" & pid=$!
  id=
  for _ in $(seq 1 150); do
    id=$(main_window) && break
    kill -0 "$pid" 2>/dev/null || { echo "screenshots: sumvane ended early" >&2; exit 1; }
    sleep 0.2
  done
  [ -n "$id" ] || { echo "screenshots: no Sumvane window appeared" >&2; exit 1; }
  shot=$work/shot-$lang.png
  capture() { import -window "$id" -strip -define png:exclude-chunks=date,time "png:$shot$1"; }
  # The window has settled once two captures a moment apart are the same.
  settle() {
    capture ""
    for _ in $(seq 1 50); do
      sleep 0.3
      capture .next
      cmp -s "$shot" "$shot.next" && return
      mv "$shot.next" "$shot"
    done
  }
  settle # the catalogue loaded
  # Show the first folder's files and its subfolder, with the pointer away from the window.
  read -r x y < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
  xdotool mousemove $((x + 60)) $((y + 41)) click 1 key Right mousemove 1023 767
  settle
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
  cp "$shot" "$root/docs/screenshot-$lang.png"
  echo "screenshots: docs/screenshot-$lang.png"
done
