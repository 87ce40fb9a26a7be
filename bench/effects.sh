#!/usr/bin/env bash
# bench/run effects: an effects script over three generated 20-second 720p
# clips (a crop, a subtitle and a fade) converted to "A General" by
# "vidtrove --convert", against the very same ffmpeg command line (the same
# filter graph) run by hand; ratio = ours / theirs (target <= 1.05). The hand
# run is timed before and after ours and averaged.
# Then the creator's Run is timed from the click to the first frame shown by
# the player window, on a virtual X server (target < 1.5 s).
set -euo pipefail
build=$1
work=$2

clips=()
for i in 0 1 2; do
    ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=25:duration=20 \
        -f lavfi -i "sine=frequency=$((300 + 100 * i)):sample_rate=48000:duration=20" \
        -c:v libx264 -preset veryfast -c:a aac -ac 2 "file:$work/source$i.mp4"
    clips+=("$work/source$i.mp4")
done

script="$work/effects bench.avs"
{
    printf '#The files:\r\n'
    for i in 0 1 2; do printf 'File%d = Directshowsource("%s")\r\n' $((i + 1)) "${clips[$i]}"; done
    printf 'videoclip = File1 ++ File2 ++ File3\r\n\r\n#The effects:\r\n'
    printf 'videoclip = Crop (videoclip, 16, 8, -16, -8)\r\n'
    printf 'videoclip = Subtitle (videoclip, "Vidtrove effects", x=40, y=120, size=48)\r\n'
    printf 'videoclip = FadeIn (videoclip, 50, color=0, fps=24.0)\r\n'
    printf '\r\n#Return the results:\r\nreturn videoclip\r\n\r\n'
} >"$script"

source "$(dirname "$0")/lib/recorder.sh"
make_recorder "$work"
theirs() { run_recorded "$work" "$1"; }

scenario="A General"
VIDTROVE_FFMPEG="$work/ffmpeg-recorder" "$build/vidtrove" --home "$work/home" --convert "$script" \
    --scenario "$scenario" --to "$work/record" --overwrite yes >"$work/record.log" || {
    cat "$work/record.log" >&2
    exit 1
}
[ "$(ls "$work/commands" | wc -l)" -eq 1 ] || { echo "expected one command line" >&2; exit 1; }
grep -qz -- "-filter_complex" "$work/commands/000" || { echo "no filter graph" >&2; exit 1; }

t0=$(now); theirs "$work/theirs1"; t1=$(now)
"$build/vidtrove" --home "$work/home" --convert "$script" --scenario "$scenario" --to "$work/ours" \
    --overwrite yes >"$work/ours.log"
t2=$(now); theirs "$work/theirs2"; t3=$(now)
grep -q "Done: 1 converted, 0 failed" "$work/ours.log" || { cat "$work/ours.log" >&2; exit 1; }

# Run: the player window on a virtual X server of its own.
exec 5> >(cat >"$work/display")
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_AUDIODRIVER=dummy
firstFrame=$("$build/bench/bench_effects_run" "$work" "${clips[@]}" | tail -n1)

awk -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" -v run="$firstFrame" 'BEGIN {
    theirs = ((b - a) + (d - c)) / 2; ours = c - b;
    printf "convert: ours %.2f s, theirs %.2f s (%.2f and %.2f)\n", ours, theirs, b - a, d - c;
    printf "Run to first frame: %s ms (median of 5)\n", run;
    printf "RESULT name=effects ratio=%.3f ours_s=%.2f theirs_s=%.2f run_first_frame_ms=%s\n",
        ours / theirs, ours, theirs, run;
}'
