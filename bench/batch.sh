#!/usr/bin/env bash
# bench/run batch: five generated 20-second 720p clips converted by
# "vidtrove --convert" against the very same ffmpeg command lines run back to
# back by hand; ratio = ours / theirs (lower is better, target <= 1.05).
# The command lines are recorded by a wrapper named in VIDTROVE_FFMPEG; the
# hand-run set is timed before and after ours and averaged, so a change in the
# machine's load weighs on both sides alike.
# Also run by bench/modern.sh: batch.sh BUILD WORK COUNT SCENARIO SIZE, with
# BENCH_NAME naming the result.
set -euo pipefail
build=$1
work=$2
count=${3:-5}
scenario=${4:-"Video AVI - Audio Video Interleave (DIVX)"}
size=${5:-1280x720}
name=${BENCH_NAME:-batch}

clips=()
for i in $(seq 0 $((count - 1))); do
    ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=$size:rate=25:duration=20 \
        -f lavfi -i "sine=frequency=$((300 + 100 * i)):sample_rate=48000:duration=20" \
        -c:v libx264 -preset veryfast -c:a aac -ac 2 "file:$work/source$i.mp4"
    clips+=("$work/source$i.mp4")
done

source "$(dirname "$0")/lib/recorder.sh"
make_recorder "$work"
theirs() { run_recorded "$work" "$1"; }

# Ours: the whole batch through the program (the first run only records).
VIDTROVE_FFMPEG="$work/ffmpeg-recorder" "$build/vidtrove" --home "$work/home" --convert "${clips[@]}" \
    --scenario "$scenario" --to "$work/record" --overwrite yes >/dev/null
[ "$(ls "$work/commands" | wc -l)" -eq "$count" ] || { echo "expected $count command lines" >&2; exit 1; }

t0=$(now); theirs "$work/theirs1"; t1=$(now)
"$build/vidtrove" --home "$work/home" --convert "${clips[@]}" --scenario "$scenario" --to "$work/ours" \
    --overwrite yes >"$work/ours.log"
t2=$(now); theirs "$work/theirs2"; t3=$(now)
grep -q "Done: $count converted, 0 failed" "$work/ours.log" || { cat "$work/ours.log" >&2; exit 1; }

awk -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" -v n="$count" -v name="$name" 'BEGIN {
    theirs = ((b - a) + (d - c)) / 2; ours = c - b;
    printf "ours %.2f s, theirs %.2f s (%.2f and %.2f)\n", ours, theirs, b - a, d - c;
    printf "RESULT name=%s ratio=%.3f clips=%d ours_s=%.2f theirs_s=%.2f\n", name, ours / theirs, n, ours, theirs;
}'
