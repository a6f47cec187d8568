#!/usr/bin/env bash
# Sets everything up, then starts ZELK in its install folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"
cd "$root/build/dist"
exec ./zelk "$@"
