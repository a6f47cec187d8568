#!/usr/bin/env bash
# Runs every test program once with its functions in reversed order, so a
# test that leans on what an earlier one left behind fails here.
#   scripts/test-reversed.sh [build-dir] [jobs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
jobs=${2:-$(nproc)}
export QT_QPA_PLATFORM=offscreen
export QT_GSTREAMER_PLAYBIN_AUDIOSINK=fakesink
# The suite's bounds for one function and for a whole program.
export QTEST_FUNCTION_TIMEOUT=1800000
export ZELK_SOURCE_DIR="$root"
export ZELK_BINARY_DIR="$build"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

run_reversed() {
  local program=$1 log=$2
  local functions
  # -functions lists "name()" one a line; the data tags come with each function.
  if ! functions=$("$program" -functions 2>"$log.list" | sed -n 's/^\([A-Za-z_][A-Za-z0-9_]*\)()$/\1/p' | tac); then
    echo "cannot list the functions" >>"$log"
    return 1
  fi
  [ -n "$functions" ] || { echo "no functions listed" >>"$log"; return 1; }
  # shellcheck disable=SC2086 # one argument per function name
  (cd "$build/tests" && timeout 2400 "$program" $functions) >>"$log" 2>&1
}
export -f run_reversed
export build

programs=()
for program in "$build"/tests/tst_*; do
  [ -f "$program" ] && [ -x "$program" ] && programs+=("$program")
done
[ ${#programs[@]} -gt 0 ] || { echo "no test programs in $build/tests" >&2; exit 1; }

failed=0
printf '%s\n' "${programs[@]}" |
  xargs -P "$jobs" -I{} bash -c 'p={}; n=$(basename "$p"); s=$(date +%s);
    if run_reversed "$p" "'"$logs"'/$n.log"; then r=ok; else r=FAIL; fi;
    echo "$r $n $(( $(date +%s) - s ))s" | tee -a "'"$logs"'/summary"' || true

while read -r result name _; do
  if [ "$result" != ok ]; then
    failed=1
    echo "=== $name (reversed) failed:"
    grep -E -A1 '^(FAIL!|QFATAL|Totals:)' "$logs/$name.log" || tail -40 "$logs/$name.log"
  fi
done <"$logs/summary"
[ "$(wc -l <"$logs/summary")" -eq ${#programs[@]} ] || failed=1
if [ "$failed" -ne 0 ]; then
  echo "some test programs fail with their functions reversed" >&2
  exit 1
fi
echo "all ${#programs[@]} test programs pass with their functions reversed"
