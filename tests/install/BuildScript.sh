#!/usr/bin/env bash
# build.sh asked for its usage, or given a mode it does not have, prints the
# usage and does nothing else: no package looked up or installed, nothing
# configured or built. The tools it would run are stand-ins that log calls.
#     BuildScript.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vidtrove-buildscript.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

mkdir "$work/bin"
for tool in dpkg-query apt-get sudo cmake ninja ctest cpack; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$tool" "$work" >"$work/bin/$tool"
    chmod +x "$work/bin/$tool"
done
touch "$work/calls"
run() { PATH="$work/bin:/usr/bin:/bin" VIDTROVE_BUILD_DIR="$work/build" bash "$source_dir/build.sh" "$@"; }

for asked in --help -h help; do
    out=$(run "$asked" 2>&1) || fail "$asked: exit status $?"
    [[ $out == usage:* ]] || fail "$asked printed: $out"
done
for wrong in tset --hlep package-it; do
    status=0
    out=$(run "$wrong" 2>&1) || status=$?
    [ "$status" -eq 2 ] || fail "$wrong: exit status $status"
    grep -q "^usage:" <<<"$out" || fail "$wrong printed: $out"
done
[ ! -s "$work/calls" ] || fail "it ran: $(cat "$work/calls")"
[ ! -e "$work/build" ] || fail "it made a build folder"
echo "build.sh: usage first, nothing done"
