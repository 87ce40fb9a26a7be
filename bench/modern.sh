#!/usr/bin/env bash
# bench/run modern: a generated 20-second 1080p clip converted to H.264 MP4
# and to VP9 WebM by "vidtrove --convert", each against bare ffmpeg running
# the same command line (bench/batch.sh measures each side by side);
# ratio = the worse of the two ours/bare ratios (target <= 1.03).
set -euo pipefail
build=$1
work=$2
results=()
for scenario in "Video MP4 - H.264 (web and phones)" "Video WEBM - VP9"; do
    dir=$work/$(echo "$scenario" | tr -cd 'A-Za-z0-9')
    mkdir -p "$dir"
    line=$(BENCH_NAME=modern bench/batch.sh "$build" "$dir" 1 "$scenario" 1920x1080 | tail -1)
    echo "$scenario: $line"
    results+=("$(sed -n 's/.*ratio=\([0-9.]*\).*/\1/p' <<<"$line")")
done
printf '%s\n' "${results[@]}" | sort -g | tail -1 | awk -v h="${results[0]}" -v v="${results[1]}" \
    '{ printf "RESULT name=modern ratio=%s h264_ratio=%s vp9_ratio=%s\n", $1, h, v }'
