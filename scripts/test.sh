#!/usr/bin/env bash
# Installs the program's packages and the test tools, builds the program,
# the tests and the benchmarks, and runs every test headless.
#   scripts/test.sh [build-dir] [extra cmake args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
"$root/scripts/setup.sh" "$build" "$@"
export QT_QPA_PLATFORM=offscreen
export QT_GSTREAMER_PLAYBIN_AUDIOSINK=fakesink
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
