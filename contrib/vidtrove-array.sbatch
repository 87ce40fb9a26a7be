#!/usr/bin/env bash
# Converts an archive as a Slurm array job: each task of the array converts
# one slice of a list of source files (one path per line, absolute), and the
# outputs mirror the sources' folders below ROOT inside OUT.
#
#     sbatch --array=0-9 vidtrove-array.sbatch LIST SCENARIO_FILE ROOT OUT
#
# LIST is cut into as many slices of consecutive lines as the array has tasks
# (the last ones may be shorter or empty); a task takes the slice of its rank
# among the array's task ids (SLURM_ARRAY_TASK_MIN, _MAX, _STEP and _COUNT),
# so "--array=0-9", "--array=1-10" and "--array=0-27:3" all convert every
# line. Ids that do not run evenly from the first to the last (a list such as
# "--array=0,1,5") are refused by every task with status 2, never converted
# in part. Every node needs vidtrove and the same paths (a shared file
# system). A task's exit status is vidtrove's: 0 when its every item
# converted, 1 when one failed or was skipped, 2 when the request could not
# be carried out; "sacct -j JOBID" lists them where the cluster keeps
# accounting ("scontrol show job JOBID" while the job is known otherwise).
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
step=${SLURM_ARRAY_TASK_STEP:-1}
last_task=${SLURM_ARRAY_TASK_MAX:-$SLURM_ARRAY_TASK_ID}
tasks=${SLURM_ARRAY_TASK_COUNT:-$(((last_task - first_task) / step + 1))}
# The ids must run from the first to the last by the step: then the rank
# of this task among them is its place in that run. Otherwise (a list such
# as 0,1,5) the ranks cannot be known here, and slices would be lost.
if [ "$step" -lt 1 ] || [ $((first_task + (tasks - 1) * step)) -ne "$last_task" ] ||
    [ $(((SLURM_ARRAY_TASK_ID - first_task) % step)) -ne 0 ]; then
    echo "task $SLURM_ARRAY_TASK_ID: the array's task ids are not evenly spaced" \
        "(first $first_task, last $last_task, $tasks tasks, step $step);" \
        "give --array a range such as 0-9 or 0-27:3" >&2
    exit 2
fi
task=$(((SLURM_ARRAY_TASK_ID - first_task) / step))

# This task's lines: slice "task" of "tasks" slices of equal length.
lines=$(grep -c . "$list" || true)
per_task=$(((lines + tasks - 1) / tasks))
mapfile -t sources < <(grep . "$list" | tail -n +$((task * per_task + 1)) | head -n "$per_task")
if [ ${#sources[@]} -eq 0 ]; then
    echo "task $SLURM_ARRAY_TASK_ID: nothing to convert"
    exit 0
fi

# --update: outputs of an earlier run of the array that are newer than their
# sources count as converted, so the array can simply be submitted again.
exec srun --ntasks=1 vidtrove --convert --scenario-file "$scenario" --keep-tree "$root" \
    --to "$out" --update -- "${sources[@]}"
