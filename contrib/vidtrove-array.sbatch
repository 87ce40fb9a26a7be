#!/usr/bin/env bash
# Converts an archive as a Slurm array job: each task of the array converts
# one slice of a list of source files (one path per line, absolute), and the
# outputs mirror the sources' folders below ROOT inside OUT.
#
#     sbatch --array=0-9 vidtrove-array.sbatch LIST SCENARIO_FILE ROOT OUT
#
# LIST is cut into as many slices of consecutive lines as the array has tasks
# (the last ones may be shorter or empty). Every node needs vidtrove and the
# same paths (a shared file system). A task's exit status is vidtrove's: 0
# when its every item converted, 1 when one failed or was skipped, 2 when the
# request could not be carried out; "sacct -j JOBID" lists them.
#SBATCH --job-name=vidtrove
#SBATCH --cpus-per-task=2
#SBATCH --output=vidtrove-%A_%a.out
set -euo pipefail

if [ $# -ne 4 ]; then
    echo "usage: sbatch --array=0-N $0 LIST SCENARIO_FILE ROOT OUT" >&2
    exit 2
fi
list=$1 scenario=$2 root=$3 out=$4
: "${SLURM_ARRAY_TASK_ID:?run this script with sbatch --array}"
first_task=${SLURM_ARRAY_TASK_MIN:-0}
tasks=${SLURM_ARRAY_TASK_COUNT:-$((SLURM_ARRAY_TASK_MAX - first_task + 1))}
task=$((SLURM_ARRAY_TASK_ID - first_task))

# This task's lines: slice "task" of "tasks" slices of equal length.
lines=$(grep -c . "$list" || true)
per_task=$(((lines + tasks - 1) / tasks))
mapfile -t sources < <(grep . "$list" | tail -n +$((task * per_task + 1)) | head -n "$per_task")
if [ ${#sources[@]} -eq 0 ]; then
    echo "task $SLURM_ARRAY_TASK_ID: nothing to convert"
    exit 0
fi

exec srun --ntasks=1 vidtrove --convert --scenario-file "$scenario" --keep-tree "$root" \
    --to "$out" -- "${sources[@]}"
