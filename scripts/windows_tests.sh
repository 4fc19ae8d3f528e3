#!/usr/bin/env bash
# Builds the 32-bit (or, with --64, the 64-bit) Windows module Filtres_TOVRA.vdf and its test
# host with mingw-w64 and runs the Windows tests under wine on a virtual X display: registration, every filter's callbacks,
# failures carried by structured exceptions, the golden hashes on every processor path, the
# dialog resources, and every built dialog driven through OK and Cancel. Exits non-zero on any
# failure.
#
#   scripts/windows_tests.sh [--64] [--update-docs]
#
# --update-docs copies the dialog screenshots into docs/dialogs/ (they are always left in
# <build>/screenshots). BUILD_DIR overrides the build directory (default build-win32, or
# build-win64 with --64).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bits=32
update_docs=0
while [ "$#" -gt 0 ]; do
  case "$1" in
    --update-docs) update_docs=1 ;;
    --64) bits=64 ;;
    *)
      echo "usage: $0 [--64] [--update-docs]" >&2
      exit 2
      ;;
  esac
  shift
done
if [ "$bits" = 64 ]; then
  triplet=x86_64-w64-mingw32
  build="${BUILD_DIR:-$root/build-win64}"
  wine_arch=win64
else
  triplet=i686-w64-mingw32
  build="${BUILD_DIR:-$root/build-win32}"
  wine_arch=win32
fi

# --- packages -------------------------------------------------------------------------------
packages=(cmake ninja-build g++ g++-mingw-w64-i686 g++-mingw-w64-x86-64 googletest wine wine32:i386
  wine64 xvfb imagemagick)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "installing: ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# --- build ----------------------------------------------------------------------------------
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$triplet.cmake"
ninja -C "$build" -j "${TOVRA_JOBS:-$(nproc)}" Filtres_TOVRA tovra_windows_tests

# The module exports exactly the two entry points, undecorated, and needs only system DLLs.
objdump_out="$build/Filtres_TOVRA.exports.txt"
$triplet-objdump -p "$build/Filtres_TOVRA.vdf" >"$objdump_out"
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' "$objdump_out" |
  sed -n 's/^\s*\[\s*[0-9]*\]\s*//p' | sort | tr '\n' ' ')
if [ "$exports" != "VirtualdubFilterModuleDeinit VirtualdubFilterModuleInit2 " ]; then
  echo "FAIL: the module exports: $exports" >&2
  exit 1
fi
imports=$(sed -n 's/^\s*DLL Name: //p' "$objdump_out" | tr 'a-z' 'A-Z' | sort -u | tr '\n' ' ')
for dll in $imports; do
  case "$dll" in
    KERNEL32.DLL | USER32.DLL | COMDLG32.DLL | GDI32.DLL | MSVCRT.DLL) ;;
    *)
      echo "FAIL: the module needs $dll" >&2
      exit 1
      ;;
  esac
done
echo "module exports: $exports; imports: $imports"

# --- wine prefix and display ----------------------------------------------------------------
work=$(mktemp -d /tmp/tovra_windows_tests.XXXXXX)
xvfb_pid=""
export WINEARCH=$wine_arch WINEDEBUG=-all WINEPREFIX="$work/prefix"
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

display=90
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X${display}" ] && break
  sleep 0.1
done
[ -e "/tmp/.X11-unix/X${display}" ] || {
  echo "FAIL: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
}
export DISPLAY=":$display"

# No .NET or HTML engine is needed: keep wineboot from offering to install them.
WINEDLLOVERRIDES="mscoree=;mshtml=" timeout 600 wineboot -i >"$work/wineboot.log" 2>&1
# Without a window manager a managed window costs seconds at every close.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >>"$work/wineboot.log" 2>&1
wineserver -w

# --- tests ----------------------------------------------------------------------------------
shots="$build/screenshots"
rm -rf "$shots"
mkdir -p "$shots"
results="$build/windows_tests.txt"
status=0
(cd "$build" && TOVRA_SCREENSHOT_DIR="$(winepath -w "$shots")" \
  timeout 900 wine tovra_windows_tests.exe --gtest_color=no >"$results.raw" 2>&1) || status=$?
tr -d '\r' <"$results.raw" >"$results"
cat "$results"
if [ "$status" -ne 0 ] || ! grep -q '^\[  PASSED  \]' "$results" || grep -q '^\[  FAILED  \]' "$results"; then
  echo "FAIL: the Windows tests failed (exit $status); see $results" >&2
  exit 1
fi

for bmp in "$shots"/*.bmp; do
  [ -e "$bmp" ] || { echo "FAIL: no screenshots" >&2; exit 1; }
  convert-im6.q16 "$bmp" "${bmp%.bmp}.png"
  rm "$bmp"
done
if [ "$update_docs" -eq 1 ]; then
  mkdir -p docs/dialogs
  cp "$shots"/*.png docs/dialogs/
fi

passed=$(grep -c '^\[       OK \]' "$results" || true)
echo "windows ($bits-bit): $passed passed, 0 failed"
