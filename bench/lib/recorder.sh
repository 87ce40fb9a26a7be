# Sourced by the benchmarks that compare the program with the same ffmpeg
# command lines run by hand (bench/batch.sh, bench/effects.sh).

# Writes $work/ffmpeg-recorder: an ffmpeg that first keeps its arguments in
# $work/commands/NNN (NUL-separated), for VIDTROVE_FFMPEG.
make_recorder() {
    local work=$1
    mkdir -p "$work/commands"
    cat >"$work/ffmpeg-recorder" <<WRAP
#!/usr/bin/env bash
n=\$(ls "$work/commands" | wc -l)
printf '%s\0' "\$@" >"$work/commands/\$(printf %03d \$n)"
exec ffmpeg "\$@"
WRAP
    chmod +x "$work/ffmpeg-recorder"
}

now() { date +%s.%N; }

# Runs the recorded command lines by hand, back to back, each writing into
# folder $2 instead.
run_recorded() {
    local work=$1 out=$2 f args
    mkdir -p "$out"
    for f in "$work"/commands/*; do
        mapfile -d '' args <"$f"
        args[${#args[@]}-1]="file:$out/$(basename "$f").out"
        ffmpeg -nostdin "${args[@]}" >/dev/null 2>&1 </dev/null
    done
}
