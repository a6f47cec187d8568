#!/usr/bin/env bash
# Installs what the build needs (when missing), configures and builds ZELK,
# and lays out the install folder with the demo question bank.
#   scripts/setup.sh [build-dir] [extra cmake args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true

packages=(cmake ninja-build g++ pkg-config qtbase5-dev qtmultimedia5-dev
  libqt5svg5-dev qttools5-dev-tools libsqlcipher-dev libssl-dev sqlcipher libfontconfig-dev libpng-dev
  libbenchmark-dev xvfb xauth fonts-wqy-microhei libqt5multimedia5-plugins
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libmuparser-dev clang libclang-rt-dev clang-format)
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

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZELK_BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build" --parallel "$(nproc)"

# The install folder is the program's working directory: resource/ZELK.db,
# resource/image/ and date/date.txt live there.
dist="$build/dist"
mkdir -p "$dist"
cp "$build/zelk" "$dist/zelk"
# The dictionary's sound module is looked for beside the program only.
cp "$build/zelkpronunciation.so" "$dist/zelkpronunciation.so"
if [ -x "$build/zelk-bankbuilder" ]; then
  "$build/zelk-bankbuilder" --data "$root/data" --out "$dist"
fi
echo "Built into $dist"
