#!/usr/bin/env bash
# The README's recipes for converting an archive on many machines, run as
# written on this machine:
#     Recipes.sh parallel|slurm SOURCE_DIR VIDTROVE
# "parallel": the GNU parallel recipe with this machine as its only login;
# "slurm": the array job script through stand-in sbatch and srun that run
# the array's tasks here, one after the other. Both convert 9 clips in 3
# folders whose files have the same names and check the 9 outputs in the
# mirrored tree, then convert again with one source broken and check the
# exit status says so.
set -euo pipefail
mode=$1 source_dir=$2 program=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/vidtrove-recipe.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# "vidtrove" on the PATH is the program under test; its application folder
# is a fresh one.
mkdir -p "$work/bin"
ln -s "$program" "$work/bin/vidtrove"
export PATH=$work/bin:$PATH
export VIDTROVE_HOME=$work/home
cp "$source_dir/resources/shipped/Scens/A General.xml" "$work/archive.xml"

root=$work/films
for folder in 2019 2020 2021; do
    mkdir -p "$root/$folder"
    for name in a b c; do
        ffmpeg -nostdin -loglevel error -f lavfi -i "testsrc=size=160x120:rate=10:duration=1" \
            -f lavfi -i "sine=frequency=440:duration=1" -c:v mpeg4 -c:a mp2 -shortest \
            "$root/$folder/$name.mov"
    done
done

# The lines of the README between "<!-- recipe: NAME -->" and its end,
# without the code fences.
recipe() {
    sed -n "/^<!-- recipe: $1 -->\$/,/^<!-- end recipe -->\$/p" "$source_dir/README.md" |
        grep -v '^<!--' | grep -v '^```'
}

# Runs the recipe with its paths pointed at this test's folders; answers its
# exit status (the recipe's last status is echoed, so it is taken from
# there for parallel).
run_recipe() {
    local out=$1
    case "$mode" in
    parallel)
        recipe parallel >"$work/recipe.sh"
        [ -s "$work/recipe.sh" ] || fail "no parallel recipe in the README"
        sed -i -E \
            -e "s|^root=[^ ]*|root='$root'|" \
            -e "s|^out=[^ ]*|out='$out'|" \
            -e "s|^scenario=[^ ]*|scenario='$work/archive.xml'|" \
            -e "s|^hosts=[^ ]*|hosts=:|" "$work/recipe.sh"
        grep -q -- '--sshlogin "$hosts"' "$work/recipe.sh" || fail "the recipe names no hosts"
        (cd "$work" && bash "$work/recipe.sh") >"$work/said" 2>&1 || true
        sed -n 's/^jobs that did not convert: //p' "$work/said"
        ;;
    slurm)
        recipe slurm >"$work/recipe.sh"
        [ -s "$work/recipe.sh" ] || fail "no Slurm recipe in the README"
        # Stand-ins: sbatch runs each task of --array=SPEC here (ranges,
        # steps and lists, "0-9:3,20%2") with the variables Slurm sets,
        # srun runs its command; the status is the number of tasks that
        # failed.
        cat >"$work/bin/sbatch" <<'SBATCH'
#!/usr/bin/env bash
set -u
spec=${1#--array=}
spec=${spec%%%*}
shift
ids=()
IFS=, read -ra parts <<<"$spec"
for part in "${parts[@]}"; do
    step=1 range=$part
    case $part in *:*) step=${part#*:} range=${part%%:*} ;; esac
    first=${range%-*} last=${range#*-}
    for ((t = first; t <= last; t += step)); do ids+=("$t"); done
done
mapfile -t ids < <(printf '%s\n' "${ids[@]}" | sort -n -u)
count=${#ids[@]} min=${ids[0]} max=${ids[count - 1]}
# The step of ids that are evenly spaced, else 1.
step=1
[ "$count" -gt 1 ] && step=$((ids[1] - ids[0]))
for ((i = 2; i < count; i++)); do
    [ $((ids[i] - ids[i - 1])) -eq "$step" ] || step=1
done
failed=0
for task in "${ids[@]}"; do
    SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_TASK_MIN=$min SLURM_ARRAY_TASK_MAX=$max \
        SLURM_ARRAY_TASK_STEP=$step SLURM_ARRAY_TASK_COUNT=$count SLURM_ARRAY_JOB_ID=1 \
        bash "$@" >"vidtrove-1_$task.out" 2>&1 || failed=$((failed + 1))
done
exit $failed
SBATCH
        cat >"$work/bin/srun" <<'SRUN'
#!/usr/bin/env bash
while [ $# -gt 0 ] && [ "${1#--}" != "$1" ]; do shift; done
exec "$@"
SRUN
        chmod +x "$work/bin/sbatch" "$work/bin/srun"
        sed -i -E \
            -e "s|/srv/films|$root|g" \
            -e "s|/srv/converted|$out|g" \
            -e "s|/srv/archive.xml|$work/archive.xml|g" \
            -e "s|--array=0-9|--array=${array:-0-2}|" \
            -e "s|contrib/|$source_dir/contrib/|" "$work/recipe.sh"
        local status=0
        (cd "$work" && bash -e "$work/recipe.sh") >"$work/said" 2>&1 || status=$?
        echo "$status"
        ;;
    esac
}

status=$(run_recipe "$work/out")
[ "$status" = 0 ] || fail "status $status: $(cat "$work/said" "$work"/vidtrove-*.out 2>/dev/null)"
for folder in 2019 2020 2021; do
    for name in a b c; do
        [ -s "$work/out/$folder/$name.mp4" ] || fail "no $folder/$name.mp4: $(cat "$work/said")"
    done
done
count=$(find "$work/out" -type f | wc -l)
[ "$count" = 9 ] || fail "$count files in the mirrored tree, not 9"

# Again into the same tree: every output is newer than its source, so every
# job (task) counts as done and nothing is converted again.
touch -d '2000-01-01' "$work/stamp"
find "$work/out" -type f -exec touch -r "$work/stamp" -m {} + 2>/dev/null || true
find "$root" -type f -exec touch -d '1999-01-01' {} +
before=$(find "$work/out" -type f -newer "$work/stamp" | wc -l)
rm -f "$work"/vidtrove-*.out
status=$(run_recipe "$work/out")
[ "$status" = 0 ] || fail "status $status on a rerun: $(cat "$work/said" "$work"/vidtrove-*.out 2>/dev/null)"
after=$(find "$work/out" -type f -newer "$work/stamp" | wc -l)
[ "$before" = 0 ] && [ "$after" = 0 ] || fail "a rerun converted again ($after outputs rewritten)"
count=$(find "$work/out" -type f | wc -l)
[ "$count" = 9 ] || fail "$count files in the mirrored tree after a rerun, not 9"

# Arrays with a step or a list of ids: every source converts, or (ids that
# are not evenly spaced) none does and every task says why.
if [ "$mode" = slurm ]; then
    for spec in 0-9:3 0,5 1-4 0,1,5; do
        rm -f "$work"/vidtrove-*.out
        status=$(array=$spec run_recipe "$work/array-$spec")
        count=$(find "$work/array-$spec" -type f -name '*.mp4' 2>/dev/null | wc -l || true)
        if [ "$spec" = 0,1,5 ]; then
            [ "$status" = 3 ] && [ "$count" = 0 ] ||
                fail "--array=$spec: status $status, $count outputs"
            grep -q "not evenly spaced" "$work/vidtrove-1_5.out" ||
                fail "--array=$spec: $(cat "$work"/vidtrove-*.out)"
        else
            [ "$status" = 0 ] && [ "$count" = 9 ] ||
                fail "--array=$spec: status $status, $count outputs, not 9: $(cat "$work/said")"
        fi
    done
fi

# One broken source: that job (task) fails, the others convert.
printf 'not a movie %.0s' $(seq 2000) >"$root/2020/b.mov"
rm -f "$work"/vidtrove-*.out
status=$(run_recipe "$work/again")
[ "$status" = 1 ] || fail "status $status with one broken source: $(cat "$work/said")"
count=$(find "$work/again" -type f -name '*.mp4' | wc -l)
[ "$count" = 8 ] || fail "$count outputs with one broken source, not 8"
[ ! -e "$work/again/2020/b.mp4" ] || fail "the broken source has an output"
echo "ok"
