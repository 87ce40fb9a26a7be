#!/usr/bin/env bash
# bench/run parallel: 12 generated 4-second 640x360 clips converted by
# "vidtrove --convert" with --jobs auto against --jobs 1, through an audio
# scenario ("Audio MP3") and an MPEG-4 one ("Video AVI ... (DIVX)"). The two
# settings alternate (1, auto, auto, 1) so that a change in the machine's
# load weighs on both alike; ratio = time with auto / time with 1 (lower is
# better, target <= 0.67 on two cores). The peak memory of the program with
# its converters (the largest resident set among them, and the program's own)
# is taken from GNU time.
set -euo pipefail
build=$1
work=$2
count=12
if [ ! -x /usr/bin/time ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get install -y -q time >/dev/null
fi

clips=()
for i in $(seq 0 $((count - 1))); do
    ffmpeg -nostdin -loglevel error -y \
        -f lavfi -i "testsrc2=size=640x360:rate=25:duration=4,noise=alls=20:allf=t" \
        -f lavfi -i "sine=frequency=$((300 + 50 * i)):sample_rate=48000:duration=4" \
        -c:v libx264 -preset ultrafast -c:a aac -ac 2 "file:$work/source$i.mp4"
    clips+=("$work/source$i.mp4")
done

now() { date +%s.%N; }
# one JOBS SCENARIO OUT: prints the seconds taken; the peak memory goes to
# $work/rss-JOBS.
one() {
    local jobs=$1 scenario=$2 out=$3 t0 t1
    rm -rf "$out"
    t0=$(now)
    /usr/bin/time -f "%M" -o "$work/rss.tmp" "$build/vidtrove" --home "$work/home" --convert \
        "${clips[@]}" --scenario "$scenario" --to "$out" --overwrite yes --jobs "$jobs" \
        >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
    t1=$(now)
    grep -q "Done: $count converted, 0 failed" "$work/log" || { cat "$work/log" >&2; exit 1; }
    cat "$work/rss.tmp" >>"$work/rss-$jobs"
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", b - a }'
}

result=""
total1=0
totalauto=0
for scenario in "Audio MP3 - MPEG-1 Audio Layer 3" "Video AVI - Audio Video Interleave (DIVX)"; do
    a=$(one 1 "$scenario" "$work/one")
    b=$(one auto "$scenario" "$work/auto")
    c=$(one auto "$scenario" "$work/auto")
    d=$(one 1 "$scenario" "$work/one")
    runners=$(grep -o "Up to [0-9]* items at once" "$work/log" | grep -o "[0-9]*" || echo 1)
    s1=$(awk -v a="$a" -v d="$d" 'BEGIN { printf "%.3f", (a + d) / 2 }')
    sa=$(awk -v b="$b" -v c="$c" 'BEGIN { printf "%.3f", (b + c) / 2 }')
    ratio=$(awk -v x="$sa" -v y="$s1" 'BEGIN { printf "%.3f", x / y }')
    echo "$scenario: --jobs 1 $s1 s ($a, $d), --jobs auto ($runners at once) $sa s ($b, $c), ratio $ratio"
    total1=$(awk -v t="$total1" -v x="$s1" 'BEGIN { printf "%.3f", t + x }')
    totalauto=$(awk -v t="$totalauto" -v x="$sa" 'BEGIN { printf "%.3f", t + x }')
    key=$(echo "$scenario" | cut -d' ' -f1-2 | tr 'A-Z ' 'a-z_')
    result="$result ${key}_ratio=$ratio ${key}_runners=$runners"
done
peak1=$(sort -n "$work/rss-1" | tail -1)
peakauto=$(sort -n "$work/rss-auto" | tail -1)
ratio=$(awk -v x="$totalauto" -v y="$total1" 'BEGIN { printf "%.3f", x / y }')
echo "peak resident set (largest process): --jobs 1 ${peak1} KiB, --jobs auto ${peakauto} KiB"
echo "RESULT name=parallel ratio=$ratio$result peak_kib_1=$peak1 peak_kib_auto=$peakauto"
