#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, skipping those already present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang-format git
  libgtest-dev libgmock-dev libbenchmark-dev
  python3-matplotlib
  libcli11-dev libcairo2-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libavfilter-dev libswresample-dev ffmpeg
  clang libclang-rt-14-dev
  dpkg-dev
  g++-mingw-w64-i686
  qt6-base-dev
  parallel
)
if [ "$#" -gt 0 ]; then packages+=("$@"); fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
