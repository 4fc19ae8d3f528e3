#!/usr/bin/env bash
# Wall time of a Yadif run cut into segments: tovra run --jobs N for several N against --jobs 1
# and against ffmpeg -vf yadif with its own threads, decoding and filtering only (-o null; an
# FFV1 encoder would already spread over every core and hide the filter). Each line is the best
# of REPEATS runs (the machine may be shared: take the minimum, run again if noisy).
#   scripts/bench_segments.sh [BUILD_DIR] [SECONDS] [JOBS...]
# e.g. scripts/bench_segments.sh build 60 1 2 4 8
set -euo pipefail
build=${1:-build}
seconds=${2:-60}
shift $(( $# > 2 ? 2 : $# ))
job_counts=("$@")
[ "${#job_counts[@]}" -eq 0 ] && job_counts=(1 2 4 8)
repeats=${REPEATS:-3}
tovra=$(cd "$build" && pwd)/tovra
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# An interlaced PAL transport stream, as a DVB or camcorder capture would be.
ffmpeg -v error -y -f lavfi -i "testsrc2=size=720x576:rate=25" -t "$seconds" \
  -vf noise=alls=8:allf=t -pix_fmt yuv420p -c:v mpeg2video -b:v 8M -g 12 -bf 2 \
  -flags +ilme+ildct -f mpegts tape.ts
frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets \
  -of default=nw=1:nk=1 tape.ts | head -n 1 | tr -dc 0-9)

best() {  # best wall time in seconds of the command, over $repeats runs
  local best=""
  for _ in $(seq "$repeats"); do
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s.%N)
    best=$(echo "$start $end ${best:-999999}" | awk '{t = $2 - $1; print (t < $3 ? t : $3)}')
  done
  echo "$best"
}

echo "Yadif on $frames frames of 720x576 MPEG-2 (TS), output null, $(nproc) processors, best of $repeats"
printf '%-34s %9s %8s %9s\n' "run" "wall s" "fps" "speed-up"
single=$(best "$tovra" run -q -i tape.ts -f deinterlace -c 'Config(5, 0, "")' --jobs 1 -o null)
for jobs in "${job_counts[@]}"; do
  if [ "$jobs" -eq 1 ]; then t=$single; else
    t=$(best "$tovra" run -q -i tape.ts -f deinterlace -c 'Config(5, 0, "")' --jobs "$jobs" -o null)
  fi
  echo "tovra run --jobs $jobs $t $frames $single" |
    awk '{printf "%-34s %9.2f %8.0f %8.2fx\n", $1" "$2" "$3" "$4, $5, $6 / $5, $7 / $5}'
done
t=$(best ffmpeg -v error -i tape.ts -vf yadif -f null -)
echo "ffmpeg -vf yadif (own threads) $t $frames $single" |
  awk '{printf "%-34s %9.2f %8.0f %8.2fx\n", $1" "$2" "$3" "$4" "$5, $6, $7 / $6, $8 / $6}'
