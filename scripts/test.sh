#!/usr/bin/env bash
# Builds and runs every test on a fresh machine: the normal build and its Debian package, the
# same tests under AddressSanitizer + UBSan, every fuzz target for a short time (FUZZ_SECONDS,
# default 20 each), and the 32-bit and 64-bit Windows modules under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
# TOVRA_JOBS caps the parallelism on a shared machine.
jobs=${TOVRA_JOBS:-$(nproc)}

scripts/install_deps.sh

# Layout is clang-format's (the repository's .clang-format).
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# The substitute host library stays free of FFmpeg; the program's video I/O lives in tovra/io.
if git grep -nE '#include <lib(av|sw)[a-z]*/' -- host/; then
  echo "FAIL: an FFmpeg header is included under host/" >&2
  exit 1
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The Debian package, installed and run outside the build tree, then removed.
echo "== scripts/package_test.sh"
scripts/package_test.sh build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVRA_SANITIZE=ON -DTOVRA_BENCHMARKS=OFF
ninja -C build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# Every fuzz target of fuzz/ for a bounded time.
echo "== scripts/fuzz.sh"
FUZZ_JOBS=${FUZZ_JOBS:-$jobs} scripts/fuzz.sh "${FUZZ_SECONDS:-20}"

if [ -x scripts/windows_tests.sh ]; then
  echo "== scripts/windows_tests.sh"
  scripts/windows_tests.sh
  echo "== scripts/windows_tests.sh --64"
  scripts/windows_tests.sh --64
fi
echo "all tests passed"
