#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a
# bounded time from its seed corpus: the calculator evaluator for [seconds],
# the dictionary answer parser for [dictionary-seconds], the filter of
# outside rich text for [richtext-seconds].
#   scripts/fuzz.sh [build-dir] [seconds] [dictionary-seconds] [richtext-seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${2:-60}
dictionary_seconds=${3:-30}
richtext_seconds=${4:-30}
mkdir -p "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

# fuzz TARGET SECONDS MAX_LEN SEEDS SOURCE...: builds tests/fuzz/TARGET.cpp
# with the program's SOURCEs (Qt Core only) and runs it for SECONDS on
# inputs of at most MAX_LEN bytes, from the seeds in tests/fuzz/SEEDS. The
# seeds stay as they are; what the run finds goes to a scratch corpus.
fuzz() {
  local target=$1 time=$2 max_len=$3 seeds=$4
  shift 4
  local sources=()
  for source in "$@"; do
    sources+=("$root/$source")
  done
  clang++ -std=c++17 -g -O1 -fPIC \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -DQT_NO_CAST_FROM_BYTEARRAY -I"$root" $(pkg-config --cflags Qt5Core) \
    "$root/tests/fuzz/$target.cpp" "${sources[@]}" \
    $(pkg-config --libs Qt5Core) -o "$build/$target"
  mkdir -p "$build/$target-corpus"
  "$build/$target" -max_total_time="$time" -max_len="$max_len" \
    -artifact_prefix="$build/$target-" "$build/$target-corpus" "$root/tests/fuzz/$seeds"
}

fuzz fuzz_calculator "$seconds" 512 corpus \
  rules/expressionevaluator.cpp rules/calculatorsettings.cpp
fuzz fuzz_dictionary "$dictionary_seconds" 4096 fuzz_dictionary_corpus \
  rules/dictionaryanswer.cpp platform/richtextfilter.cpp
# With small limits from each input, so that every cap is reached.
fuzz fuzz_richtext "$richtext_seconds" 8192 fuzz_richtext_corpus \
  platform/richtextfilter.cpp
