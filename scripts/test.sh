#!/usr/bin/env bash
# Builds and runs every test on a fresh machine: the normal build, the same tests under
# AddressSanitizer + UBSan, the 32-bit and 64-bit Windows modules under wine, and a short fuzzing
# run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install_deps.sh

# Layout is clang-format's (the repository's .clang-format).
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C build
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVRA_SANITIZE=ON -DTOVRA_BENCHMARKS=OFF
ninja -C build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

for extra in scripts/fuzz_range_file.sh scripts/fuzz_sequence_file.sh scripts/windows_tests.sh; do
  if [ -x "$extra" ]; then
    echo "== $extra"
    "$extra"
  fi
done
echo "== scripts/windows_tests.sh --64"
scripts/windows_tests.sh --64
echo "all tests passed"
