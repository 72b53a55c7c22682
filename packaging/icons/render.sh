#!/usr/bin/env bash
# Renders the program's icon from its SVG into the PNG sizes the package and the window use
# (sumvane-SIZE.png, committed beside it). Run it after changing the SVG; rsvg-convert comes
# from librsvg2-bin, which scripts/setup.sh installs.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "sumvane-$size.png" io.github.sumvane.Sumvane.svg
done
