#!/bin/sh
# Builds the telecine sequence-file reader's fuzz target (with the five-frame plans built from
# what it reads) with clang (libFuzzer, ASan, UBSan) and runs it for a bounded time from the
# seed corpus. Needs the Debian packages clang and libclang-rt-14-dev.
#   scripts/fuzz_sequence_file.sh [seconds]     (default 30; BUILD_DIR overrides build-fuzz)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build=${BUILD_DIR:-$root/build-fuzz}
cxx=${CXX_FUZZ:-clang++}
mkdir -p "$build"

"$cxx" -std=c++20 -g -O1 -Wall -Wextra -Werror \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer \
  -I"$root" \
  "$root/fuzz/sequence_file_fuzz.cpp" \
  "$root/filters/telecine/sequence_file.cpp" \
  "$root/filters/telecine/group_plan.cpp" \
  "$root/filters/deinterlace/range_file.cpp" \
  "$root/filters/deinterlace/text_lines.cpp" \
  "$root/frame/host_report.cpp" \
  -o "$build/sequence_file_fuzz"

# New inputs go to a scratch corpus so the seeds in the tree stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
"$build/sequence_file_fuzz" -max_total_time="$seconds" -max_len=32768 -timeout=10 \
  -artifact_prefix="$build/" -dict="$root/fuzz/sequence_file.dict" -print_final_stats=1 \
  "$work" "$root/fuzz/corpus/sequence_file"
