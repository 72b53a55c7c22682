#!/usr/bin/env bash
# Installs what is missing, builds the window program (build/src/app/sumvane) and the command-line
# front end (build/src/cli/sumvane-cli), and starts Sumvane with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh --target sumvane sumvane-cli
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: this machine has no display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "run: start Sumvane on a desktop, or under a virtual X server:" >&2
  echo "       xvfb-run -a build/src/app/sumvane" >&2
  exit 1
fi
exec build/src/app/sumvane "$@"
