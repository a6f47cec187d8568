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

clang++ -std=c++17 -g -O1 -fPIC \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -DQT_NO_CAST_FROM_BYTEARRAY -I"$root" $(pkg-config --cflags Qt5Core) \
  "$root/tests/fuzz/fuzz_calculator.cpp" \
  "$root/calculator/expressionevaluator.cpp" \
  "$root/calculator/calculatorsettings.cpp" \
  $(pkg-config --libs Qt5Core) -o "$build/fuzz_calculator"

# The seeds stay as they are; what the run finds goes to a scratch corpus.
corpus="$build/corpus"
mkdir -p "$corpus"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
"$build/fuzz_calculator" -max_total_time="$seconds" -max_len=512 \
  -artifact_prefix="$build/" "$corpus" "$root/tests/fuzz/corpus"

# The dictionary answer parser (Qt Core only).
clang++ -std=c++17 -g -O1 -fPIC \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -DQT_NO_CAST_FROM_BYTEARRAY -I"$root" $(pkg-config --cflags Qt5Core) \
  "$root/tests/fuzz/fuzz_dictionary.cpp" \
  "$root/vocabulary/dictionaryanswer.cpp" \
  "$root/platform/richtextfilter.cpp" \
  $(pkg-config --libs Qt5Core) -o "$build/fuzz_dictionary"
dictionary_corpus="$build/dictionary_corpus"
mkdir -p "$dictionary_corpus"
"$build/fuzz_dictionary" -max_total_time="$dictionary_seconds" -max_len=4096 \
  -artifact_prefix="$build/dictionary-" "$dictionary_corpus" "$root/tests/fuzz/fuzz_dictionary_corpus"

# The filter of outside rich text (Qt Core only), with small limits from
# each input so that every cap is reached.
clang++ -std=c++17 -g -O1 -fPIC \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -DQT_NO_CAST_FROM_BYTEARRAY -I"$root" $(pkg-config --cflags Qt5Core) \
  "$root/tests/fuzz/fuzz_richtext.cpp" \
  "$root/platform/richtextfilter.cpp" \
  $(pkg-config --libs Qt5Core) -o "$build/fuzz_richtext"
richtext_corpus="$build/richtext_corpus"
mkdir -p "$richtext_corpus"
"$build/fuzz_richtext" -max_total_time="$richtext_seconds" -max_len=8192 \
  -artifact_prefix="$build/richtext-" "$richtext_corpus" "$root/tests/fuzz/fuzz_richtext_corpus"
