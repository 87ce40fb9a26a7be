#!/usr/bin/env bash
# bench/run peer: the "Video MP4 - H.264 (web and phones)" scenario against
# HandBrakeCLI at the same encoder, preset and quality setting.
#
# Four generated 10-second 1280x720 clips (moving pictures with noise, so that
# the encoder has work to do, and a tone) are converted by
# "vidtrove --convert" and by HandBrakeCLI, clip by clip and side by side, the
# side that goes first changing every round; ROUNDS rounds (default 3), and
# the median of each side's total is taken. Both outputs are compared with
# the source by ffmpeg's ssim filter.
#
#     ratio = our median time / HandBrakeCLI's (target <= 1.00, with our
#     SSIM at least HandBrakeCLI's)
#
# HandBrakeCLI comes from Debian's handbrake-cli package, installed here with
# apt-get when it is missing. The clips are also converted once with the
# peer's own web presets of the source's size, PEER_PRESETS="Name|Name" (""
# for none), whose size and SSIM are printed beside the scenario's (no times).
set -euo pipefail
build=$1
work=$2
rounds=${ROUNDS:-3}
# CLIP_SIZE and CLIP_SECONDS make smaller clips, for trying the script out.
size=${CLIP_SIZE:-1280x720}
seconds=${CLIP_SECONDS:-10}
scenario="Video MP4 - H.264 (web and phones)"

if ! command -v HandBrakeCLI >/dev/null; then
    echo "Installing HandBrakeCLI (Debian package handbrake-cli)..." >&2
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo -n"
    $sudo apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq handbrake-cli >&2
fi

clips=()
sources=(
    "testsrc2=size=$size:rate=25"
    "gradients=size=$size:rate=25:speed=0.02:n=4"
    "life=size=$size:rate=25:mold=10:ratio=0.5:death_color=#202040:life_color=#e0c080"
    "smptehdbars=size=$size:rate=25,rotate=a=t/3:c=gray"
)
for i in "${!sources[@]}"; do
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "${sources[$i]},noise=alls=14:allf=t+u,format=yuv420p" \
        -f lavfi -i "sine=frequency=$((330 + 110 * i)):sample_rate=48000" -t "$seconds" \
        -c:v libx264 -preset veryfast -crf 8 -c:a flac -ac 2 "file:$work/clip$i.mkv"
    clips+=("$work/clip$i.mkv")
done

# Our side: one item through the program, as a user converts it.
ours() {
    local clip=$1 out=$2
    mkdir -p "$out"
    "$build/vidtrove" --home "$work/home" --convert "$clip" --scenario "$scenario" --to "$out" \
        --overwrite yes >"$out/log" 2>&1 || { cat "$out/log" >&2; exit 1; }
    grep -q "Done: 1 converted, 0 failed" "$out/log" || { cat "$out/log" >&2; exit 1; }
}

# The scenario's x264 command, recorded from the program, gives the peer its
# numbers (preset, rate factor, sound rate and bit rate): the peer follows a
# change of the scenario.
source "$(dirname "$0")/lib/recorder.sh"
make_recorder "$work"
VIDTROVE_FFMPEG="$work/ffmpeg-recorder" ours "${clips[0]}" "$work/record"
mapfile -d '' plan <"$work/commands/$(ls "$work/commands" | head -1)"
option() {
    local i
    for ((i = 0; i < ${#plan[@]} - 1; i++)); do
        [ "${plan[$i]}" = "$1" ] && { echo "${plan[$((i + 1))]}"; return; }
    done
    echo "$2"
}
preset=$(option -preset medium)
crf=$(option -crf 23)
abitrate=$(option -b:a 128k)
abitrate=${abitrate%k}
arate=$(option -ar 48000)
[ "$(option -c:v "")" = libx264 ] || { echo "the scenario no longer uses x264: ${plan[*]}" >&2; exit 1; }
echo "peer settings from the scenario: x264 preset $preset, rate factor $crf, AAC ${abitrate} kbit/s at $arate Hz"

peer() {
    local clip=$1 out=$2
    shift 2
    mkdir -p "$out"
    HandBrakeCLI -i "$clip" -o "$out/$(basename "${clip%.*}").mp4" "$@" >"$out/log" 2>&1 ||
        { tail -20 "$out/log" >&2; exit 1; }
}
# The same encoder, preset and quality; nothing cropped, scaled or filtered,
# the source's frame rate; the index first, as the scenario writes it.
peer_same=(-f av_mp4 --optimize -e x264 --encoder-preset "$preset" -q "$crf"
    --crop 0:0:0:0 --non-anamorphic --width "${size%x*}" --height "${size#*x}" --vfr
    --no-comb-detect --no-decomb --no-deinterlace --no-detelecine --no-hqdn --no-nlmeans
    --no-chroma-smooth --no-unsharp --no-lapsharp --no-deblock --no-grayscale
    -E av_aac -B "$abitrate" -R "$(awk -v r="$arate" 'BEGIN { print r / 1000 }')" --mixdown stereo)

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# A preset may crop: the output is brought back to the source's size.
ssim() {
    local value
    value=$(ffmpeg -nostdin -i "file:$1" -i "file:$2" \
        -lavfi "[0:v][1:v]scale2ref=flags=bicubic[d][r];[d][r]ssim" -f null - 2>&1 |
        sed -n 's/.*SSIM .* All:\([0-9.]*\).*/\1/p' | tail -1)
    [ -n "$value" ] || { echo "no SSIM for $1" >&2; exit 1; }
    echo "$value"
}
# The mean SSIM and the total size of a folder's outputs.
measure() {
    local dir=$1 total=0 sum=0 i
    for i in "${!clips[@]}"; do
        local out="$dir/clip$i.mp4"
        [ -f "$out" ] || { echo "missing $out" >&2; exit 1; }
        total=$((total + $(stat -c %s "$out")))
        local value
        value=$(ssim "$out" "${clips[$i]}")
        sum=$(awk -v a="$sum" -v b="$value" 'BEGIN { print a + b }')
    done
    awk -v s="$sum" -v n="${#clips[@]}" -v t="$total" 'BEGIN { printf "%.5f %d\n", s / n, t }'
}

ours_times=()
peer_times=()
for round in $(seq 1 "$rounds"); do
    ours_total=0
    peer_total=0
    for i in "${!clips[@]}"; do
        clip=${clips[$i]}
        for side in $( ((round % 2)) && echo "ours peer" || echo "peer ours"); do
            t0=$(now)
            if [ "$side" = ours ]; then
                ours "$clip" "$work/ours$round"
            else
                peer "$clip" "$work/peer$round" "${peer_same[@]}"
            fi
            t1=$(now)
            d=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
            if [ "$side" = ours ]; then
                ours_total=$(awk -v a="$ours_total" -v b="$d" 'BEGIN { print a + b }')
            else
                peer_total=$(awk -v a="$peer_total" -v b="$d" 'BEGIN { print a + b }')
            fi
        done
    done
    echo "round $round: ours $ours_total s, HandBrakeCLI $peer_total s"
    ours_times+=("$ours_total")
    peer_times+=("$peer_total")
    # The last round's files are measured; earlier ones only take room.
    [ "$round" -eq "$rounds" ] || rm -rf "$work/ours$round" "$work/peer$round"
done

m=$(measure "$work/ours$rounds")
read -r ours_ssim ours_bytes <<<"$m"
m=$(measure "$work/peer$rounds")
read -r peer_ssim peer_bytes <<<"$m"
echo "scenario: SSIM $ours_ssim, $ours_bytes bytes; HandBrakeCLI: SSIM $peer_ssim, $peer_bytes bytes"

# The peer's own presets for the web, for the size and picture they give.
IFS='|' read -r -a presets <<<"${PEER_PRESETS-Creator 720p60|Social 50 MB 5 Minutes 720p30|Email 25 MB 3 Minutes 720p30}"
for name in "${presets[@]}"; do
    [ -n "$name" ] || continue
    dir="$work/preset-$(echo "$name" | tr -cd 'A-Za-z0-9')"
    for clip in "${clips[@]}"; do peer "$clip" "$dir" --preset "$name" -f av_mp4; done
    m=$(measure "$dir")
    read -r s b <<<"$m"
    echo "HandBrake preset \"$name\": SSIM $s, $b bytes"
done

ours_m=$(printf '%s\n' "${ours_times[@]}" | median)
peer_m=$(printf '%s\n' "${peer_times[@]}" | median)
awk -v o="$ours_m" -v p="$peer_m" -v os="$ours_ssim" -v ps="$peer_ssim" -v ob="$ours_bytes" \
    -v pb="$peer_bytes" -v r="$rounds" -v n="${#clips[@]}" 'BEGIN {
    printf "RESULT name=peer ratio=%.3f ours_s=%.2f peer_s=%.2f ours_ssim=%.5f peer_ssim=%.5f ssim_ok=%s ours_bytes=%d peer_bytes=%d clips=%d rounds=%d\n",
        o / p, o, p, os, ps, (os + 0 >= ps - 0.00005) ? "yes" : "no", ob, pb, n, r
}'
