#!/usr/bin/env bash
# Builds the Debian package from a build folder (default: build), installs it with apt, runs the
# installed tovra in an empty folder with a clean environment, and removes the package again.
# Needs root (or sudo without a password); skips with a line saying so otherwise. The package
# is purged afterwards, so that dpkg keeps no record of it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo > /dev/null && sudo -n true 2> /dev/null; then
    sudo="sudo"
  else
    echo "SKIP: the package test installs a Debian package and needs root or sudo"
    exit 0
  fi
fi

# One package test at a time on this machine: each installs and removes the same package.
exec 9> /tmp/tovra-package-test.lock
flock 9

if dpkg-query -W -f='${Status}' tovra 2> /dev/null | grep -q "install ok installed"; then
  echo "FAIL: a tovra package is installed already; remove it (apt-get remove tovra) first" >&2
  exit 1
fi

work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" -eq 1 ]; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq tovra > /dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$work/package" > "$work/cpack.log") || {
  cat "$work/cpack.log" >&2
  exit 1
}
deb=$(ls "$work"/package/tovra_*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Depends
# apt reads the file as its own user: the package folder must be readable.
chmod 755 "$work" "$work/package"
chmod 644 "$deb"
installed=1
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq -o DPkg::Lock::Timeout=300 "$deb" \
  > "$work/apt.log" || {
  cat "$work/apt.log" >&2
  exit 1
}

# The installed program only: no build folder on the path, in the environment or around it.
run=$(mktemp -d)
dialogs=without-dialogs
[ -f "$build/libtovra_qt_dialogs.so" ] && dialogs=with-dialogs
env -i PATH=/usr/bin:/bin HOME="$run" bash -c '
  set -euo pipefail
  cd "$1"
  [ "$(command -v tovra)" = /usr/bin/tovra ]
  tovra --version
  tovra demo -o demo.mkv --preview demo.png > demo.txt
  cat demo.txt
  grep -q -- "-> 240 frames out" demo.txt
  grep -q "24000/1001" demo.txt
  [ -s demo.mkv ] && [ -s demo.png ]
  tovra help chains | head -1 | grep -qx "Chains"
  # The program itself links no Qt; configure loads the dialogs library from lib/tovra.
  ldd /usr/bin/tovra > libraries.txt
  if grep -qi libqt libraries.txt; then
    echo "tovra links Qt" >&2
    exit 1
  fi
  if [ "$2" = with-dialogs ]; then
    [ -f /usr/lib/tovra/libtovra_qt_dialogs.so ]
    code=0
    QT_QPA_PLATFORM=offscreen tovra configure -i demo:telecine -f interlacemotion 2> err.txt ||
      code=$?
    [ "$code" -eq 2 ]
    grep -q "has no configuration dialog" err.txt
  fi
' package-test "$run" "$dialogs" || {
  rm -rf "$run"
  echo "FAIL: the installed tovra demo" >&2
  exit 1
}
rm -rf "$run"
echo "package test passed: installed, tovra demo ran in a fresh folder, removed"
