#!/usr/bin/env bash
# Installs and builds what the program needs (not the tests), creates the
# demo question bank, then starts ZELK in its install folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --program "$root/build"
# A window needs a display; without one Qt would only say that its
# platform plug-in failed.
if [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "ZELK is built but needs a display: no X server is set (DISPLAY is empty)." >&2
  echo "On a machine without one, start it under Xvfb (see README.md):" >&2
  echo "  xvfb-run -a -s '-screen 0 1366x768x24' scripts/run.sh" >&2
  exit 1
fi
cd "$root/build/dist"
exec ./zelk "$@"
