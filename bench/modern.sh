#!/usr/bin/env bash
# bench/run modern: a generated 20-second 1080p clip converted to H.264 MP4
# and to VP9 WebM by "vidtrove --convert", each against bare ffmpeg running
# the same command line (bench/batch.sh measures each side by side).
# One clip timed once moves by several per cent from run to run, so each
# format is measured in ROUNDS rounds (default 3) and its median ratio is
# taken; ratio = the worse of the two medians (target <= 1.03).
set -euo pipefail
build=$1
work=$2
rounds=${ROUNDS:-3}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
results=()
for scenario in "Video MP4 - H.264 (web and phones)" "Video WEBM - VP9"; do
    ratios=()
    for round in $(seq 1 "$rounds"); do
        dir=$work/$(echo "$scenario" | tr -cd 'A-Za-z0-9')-$round
        mkdir -p "$dir"
        line=$(BENCH_NAME=modern bench/batch.sh "$build" "$dir" 1 "$scenario" 1920x1080 | tail -1)
        echo "$scenario, round $round: $line"
        ratios+=("$(sed -n 's/.*ratio=\([0-9.]*\).*/\1/p' <<<"$line")")
        rm -rf "$dir"
    done
    m=$(printf '%s\n' "${ratios[@]}" | median)
    echo "$scenario: median ratio $m of ${ratios[*]}"
    results+=("$m")
done
printf '%s\n' "${results[@]}" | sort -g | tail -1 | awk -v h="${results[0]}" -v v="${results[1]}" \
    -v r="$rounds" '{ printf "RESULT name=modern ratio=%.3f h264_ratio=%.3f vp9_ratio=%.3f rounds=%d\n", $1, h, v, r }'
