#!/usr/bin/env bash
# Installs what the build needs (when missing), configures and builds ZELK,
# and lays out the install folder with the demo question bank.
#   scripts/setup.sh [--program] [build-dir] [extra cmake args...]
# With --program (the run command) only the program is built: zelk, its
# sound module, the bank builder and the local stand-in, with no test tool
# installed. Without it (the test command, CI) the tests and benchmarks too.
# One build folder serves both, in either order.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program_only=0
if [ "${1:-}" = "--program" ]; then
  program_only=1
  shift
fi
build=${1:-$root/build}
shift || true

# The program's build and what it needs at run time: Qt with Multimedia,
# SQLCipher, OpenSSL's libcrypto (libssl-dev brings it; it is loaded when the
# records are first opened), fontconfig, libpng, libxcb (to ask the X server
# where the keys are as a window shows), a font with Chinese glyphs,
# and the GStreamer plug-ins the dictionary's sound plays through (a sound
# server's sink in plugins-good, ALSA's where there is none).
packages=(cmake ninja-build g++ pkg-config qtbase5-dev qtmultimedia5-dev
  libsqlcipher-dev libssl-dev libfontconfig-dev libpng-dev libxcb1-dev fonts-wqy-microhei
  libqt5multimedia5-plugins gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-alsa)
# The tests', benchmarks' and CI's: an X server for trying the program
# headless, with a window manager, a driver of its mouse and keyboard and the
# tools that read its windows (x11-utils) for the test of which window gets
# the keys (tst_windowkeys), the sqlcipher
# shell some tests and a benchmark compare with, muparser (the calculator's
# differential check), clang with its sanitizer and fuzzer runtimes
# (scripts/fuzz.sh), clang-format.
if [ "$program_only" -eq 0 ]; then
  packages+=(xvfb xauth openbox xdotool x11-utils sqlcipher libmuparser-dev clang libclang-rt-dev clang-format)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  # No recommends: Qt's own SQLite plug-in must not come along (it would bind
  # to SQLCipher's symbols in our process).
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

options=()
targets=()
if [ "$program_only" -eq 1 ]; then
  # A new build folder leaves the tests and benchmarks out, so that CMake
  # asks for none of their packages; a folder the test command made keeps
  # them, and only the program's targets are built here.
  [ -f "$build/CMakeCache.txt" ] || options=(-DZELK_BUILD_TESTS=OFF -DZELK_BUILD_BENCH=OFF)
  targets=(--target zelk zelkpronunciation zelk-bankbuilder zelk-standin)
else
  options=(-DZELK_BUILD_TESTS=ON -DZELK_BUILD_BENCH=ON)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZELK_BUILD_TYPE:-RelWithDebInfo}" \
  "${options[@]}" "$@"
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"

# The install folder is the program's working directory: resource/ZELK.db,
# resource/image/ and date/date.txt live there.
dist="$build/dist"
mkdir -p "$dist"
cp "$build/zelk" "$dist/zelk"
# The dictionary's sound module is looked for beside the program only.
cp "$build/zelkpronunciation.so" "$dist/zelkpronunciation.so"
"$build/zelk-bankbuilder" --data "$root/data" --out "$dist"
echo "Built into $dist"
