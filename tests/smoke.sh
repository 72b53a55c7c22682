#!/usr/bin/env bash
# Starts the real program: without a display it must refuse with a clear message; on a virtual
# X server its main window must appear and close cleanly through its exit button.
set -u
bin=$1
# Settings of the person running the tests (a language chosen in the menu) stay out of it.
if [ -z "${SUMVANE_SMOKE_CONFIG:-}" ]; then
  SUMVANE_SMOKE_CONFIG=$(mktemp -d)
  export SUMVANE_SMOKE_CONFIG
  trap 'rm -rf "$SUMVANE_SMOKE_CONFIG"' EXIT
fi
export XDG_CONFIG_HOME=$SUMVANE_SMOKE_CONFIG

# The main window's id, once it is mapped: 700 x 450, with the program's class.
main_window() {
  local id
  id=$(xwininfo -root -tree | awk '/"Sumvane": \("sumvane" "Sumvane"\) +700x450/ {print $1; exit}')
  [ -n "$id" ] && xwininfo -id "$id" | grep -q "Map State: IsViewable" && echo "$id"
}

if [ "${2:-}" = "--dialog-title" ]; then
  # A dialog's title is its own: Qt adds nothing to it (such as " — Sumvane"), and it speaks
  # the interface's language: --dialog-title TITLE [PROGRAM ARGUMENTS...]
  expected=$3
  shift 3
  LANG=$PROGRAM_LANG "$bin" "$@" & pid=$!
  for _ in $(seq 1 150); do
    id=$(main_window) && break
    sleep 0.2
  done
  [ -n "${id:-}" ] || { echo "no Sumvane window appeared"; kill "$pid"; exit 1; }
  read -r x y < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
  # "新建" asks for a folder name. A window just mapped on a busy machine may miss the first
  # click, so it is clicked again every few seconds until the dialog shows.
  for i in $(seq 0 299); do
    ((i % 30 == 0)) && xdotool mousemove $((x + 65)) $((y + 377)) click 1
    titles=$(xwininfo -root -tree | grep -o "\"$expected[^\"]*\"" || true)
    [ -n "$titles" ] && break
    sleep 0.1
  done
  kill "$pid"; wait "$pid" 2>/dev/null
  [ "$titles" = "\"$expected\"" ] || { echo "the new-folder dialog is titled ${titles:-nothing}, not $expected"; exit 1; }
  exit 0
fi

if [ "${2:-}" = "--on-display" ]; then
  LANG=$PROGRAM_LANG "$bin" & pid=$!
  for _ in $(seq 1 150); do
    if id=$(main_window); then
      # Close it as a person would, with the exit button at the top right of the title panel.
      read -r x y width < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} END {print x, y, w}')
      # A window just mapped on a busy machine may miss the first click: clicked again every
      # few seconds until the program ends.
      for i in $(seq 0 299); do
        ((i % 30 == 0)) && xdotool mousemove $((x + width - 15)) $((y + 15)) click 1
        if ! kill -0 "$pid" 2>/dev/null; then
          wait "$pid"; status=$?
          [ "$status" -eq 0 ] || echo "sumvane ended with status $status"
          exit "$status"
        fi
        sleep 0.1
      done
      echo "the exit button did not close the window"; kill "$pid"; exit 1
    fi
    if ! kill -0 "$pid" 2>/dev/null; then echo "sumvane ended before its window appeared"; exit 1; fi
    sleep 0.2
  done
  echo "no Sumvane window appeared"; kill "$pid"; exit 1
fi

# Help and version need no display.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" --version)
[[ "$version" =~ ^sumvane\ [0-9] ]] || { echo "--version printed: $version"; exit 1; }
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" --help | grep -q -- "--lang zh|en" \
  || { echo "--help does not describe --lang"; exit 1; }
QT_QPA_PLATFORM=offscreen "$bin" --lang fr 2>/dev/null
[ $? -eq 2 ] || { echo "an unknown --lang is not refused with status 2"; exit 1; }

message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" 2>&1 >/dev/null)
status=$?
if [ "$status" -eq 0 ] || ! grep -q "xvfb-run" <<<"$message"; then
  echo "without a display: exit status $status, message: $message"
  exit 1
fi

# The program's language comes from PROGRAM_LANG alone; the X tools read names in C.UTF-8,
# since other locales may not be installed.
on_x() { env -u QT_QPA_PLATFORM -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=C.UTF-8 \
  xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$bin" "$@"; }
PROGRAM_LANG=C.UTF-8 on_x --dialog-title "新建文件夹" || exit 1
PROGRAM_LANG=zh_CN.UTF-8 on_x --dialog-title "新建文件夹" || exit 1
PROGRAM_LANG=en_US.UTF-8 on_x --dialog-title "New folder" || exit 1
PROGRAM_LANG=en_US.UTF-8 on_x --dialog-title "新建文件夹" --lang zh || exit 1
PROGRAM_LANG=C.UTF-8 on_x --dialog-title "New folder" --lang=en || exit 1
PROGRAM_LANG=C.UTF-8 on_x --on-display
