#!/usr/bin/env bash
# Builds every libFuzzer target of fuzz/ (fuzz/<name>_fuzz.cpp) with clang, AddressSanitizer and
# UBSan, and runs each for the same time from its seed corpus (fuzz/corpus/<name>/) with its
# dictionary (fuzz/<name>.dict) when there is one. New inputs go to a scratch corpus, so the
# seeds in the tree stay as they are; a crash leaves its input in the build folder.
#   scripts/fuzz.sh [seconds] [target ...]     (default 60 s each, every target)
# BUILD_DIR overrides build-fuzz. Needs the Debian packages clang and libclang-rt-*-dev.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
build=${BUILD_DIR:-$root/build-fuzz}

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="${CC_FUZZ:-clang}" -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++}" \
  -DTOVRA_FUZZ=ON -DTOVRA_SANITIZE=ON -DTOVRA_TESTS=OFF -DTOVRA_BENCHMARKS=OFF >/dev/null
ninja -C "$build" -j "${FUZZ_JOBS:-6}" "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
summary=()
failed=0
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  seeds="$root/fuzz/corpus/$name"
  options=(-max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048
           -artifact_prefix="$build/$target-" -print_final_stats=1)
  [ -f "$root/fuzz/$name.dict" ] && options+=(-dict="$root/fuzz/$name.dict")
  mkdir -p "$work/$name"
  corpora=("$work/$name")
  [ -d "$seeds" ] && corpora+=("$seeds")
  echo "== $target: $seconds s"
  status=0
  "$build/fuzz/$target" "${options[@]}" "${corpora[@]}" >"$work/$name.log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log" | tail -1)
  if [ "$status" -ne 0 ]; then
    failed=1
    tail -40 "$work/$name.log"
    summary+=("$(printf '%-20s FAILED after %s runs' "$target" "${runs:-?}")")
  else
    summary+=("$(printf '%-20s %10s runs in %s s, no failure' "$target" "${runs:-?}" "$seconds")")
  fi
done
echo "== fuzzing"
printf '%s\n' "${summary[@]}"
exit "$failed"
