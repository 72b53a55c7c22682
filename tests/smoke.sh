#!/usr/bin/env bash
# Starts the real program: without a display it must refuse with a clear message; on a virtual
# X server its main window must appear and close cleanly through its exit button.
set -u
bin=$1

# The main window's id, once it is mapped: 700 x 450, with the program's class.
main_window() {
  local id
  id=$(xwininfo -root -tree | awk '/"Sumvane": \("sumvane" "Sumvane"\) +700x450/ {print $1; exit}')
  [ -n "$id" ] && xwininfo -id "$id" | grep -q "Map State: IsViewable" && echo "$id"
}

if [ "${2:-}" = "--dialog-title" ]; then
  # A dialog's title is its own: Qt adds nothing to it (such as " — Sumvane").
  "$bin" & pid=$!
  for _ in $(seq 1 150); do
    id=$(main_window) && break
    sleep 0.2
  done
  [ -n "${id:-}" ] || { echo "no Sumvane window appeared"; kill "$pid"; exit 1; }
  read -r x y < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
  xdotool mousemove $((x + 65)) $((y + 377)) click 1 # "新建", which asks for a folder name
  for _ in $(seq 1 50); do
    titles=$(xwininfo -root -tree | grep -o '"新建文件夹[^"]*"' || true)
    [ -n "$titles" ] && break
    sleep 0.1
  done
  kill "$pid"; wait "$pid" 2>/dev/null
  [ "$titles" = '"新建文件夹"' ] || { echo "the new-folder dialog is titled ${titles:-nothing}"; exit 1; }
  exit 0
fi

if [ "${2:-}" = "--on-display" ]; then
  "$bin" & pid=$!
  for _ in $(seq 1 150); do
    if id=$(main_window); then
      # Close it as a person would, with the exit button at the top right of the title panel.
      read -r x y width < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} END {print x, y, w}')
      xdotool mousemove $((x + width - 15)) $((y + 15)) click 1
      for _ in $(seq 1 100); do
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

message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" 2>&1 >/dev/null)
status=$?
if [ "$status" -eq 0 ] || ! grep -q "xvfb-run" <<<"$message"; then
  echo "without a display: exit status $status, message: $message"
  exit 1
fi

env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$bin" --dialog-title || exit 1
exec env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$bin" --on-display
