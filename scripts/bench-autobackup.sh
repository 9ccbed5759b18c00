#!/usr/bin/env bash
# The start-up with the day's automatic backup copy (bench/README.md): on one
# demo register of SIZE organisations, REPS runs of the start to the first paint
# of the list, alternately with today's copy already in backups/ (none due) and
# with the folder empty (a copy due), each in a fresh process; prints the
# medians side by side and their ratio. The register and its copies are made
# under /tmp and removed at the end.
#   bash scripts/bench-autobackup.sh                    # SIZE=1000000 REPS=3
#   SIZE=100000 REPS=5 bash scripts/bench-autobackup.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
size="${SIZE:-1000000}"
reps="${REPS:-3}"
admin="$build/bin/talven-admin"
measure="$build/bench/table/table_measure"
for f in "$admin" "$measure"; do
    [ -x "$f" ] || { echo "missing $f: build with -DTALVEN_BENCH=ON first" >&2; exit 1; }
done
work="$(mktemp -d /tmp/talven-bench-autobackup.XXXXXX)"
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "load at the start: $(uptime)"
echo "$size organisations: making the register" >&2
"$admin" demo "$work/register" --organisations "$size" >/dev/null
: >"$work/fresh"
: >"$work/due"
for ((r = 1; r <= reps; r++)); do
    rm -rf "$work/register/backups"
    mkdir "$work/register/backups"
    : >"$work/register/backups/talven-$(date +%F).sql"
    "$measure" startup-backup "$work/register" >>"$work/fresh"
    rm -rf "$work/register/backups"
    "$measure" startup-backup "$work/register" >>"$work/due"
    ls "$work/register/backups" | grep -qx "talven-$(date +%F).sql" || { echo "no copy written" >&2; exit 1; }
    rm -rf "$work/register/backups"
    echo "  run $r of $reps done" >&2
done
fresh="$(cut -d' ' -f1 "$work/fresh" | median)"
due="$(cut -d' ' -f1 "$work/due" | median)"
copy="$(cut -d' ' -f3 "$work/due" | median)"
echo "load at the end: $(uptime)"
echo "$size organisations, median of $reps, each in a fresh process:"
echo "  first paint, no copy due: $fresh ms ($(cut -d' ' -f2 "$work/fresh" | median) MiB peak)"
echo "  first paint, a copy due:  $due ms ($(cut -d' ' -f2 "$work/due" | median) MiB peak); the copy written $copy ms after it"
echo "  runs, first paint (ms), no copy due: $(cut -d' ' -f1 "$work/fresh" | tr '\n' ' ')"
echo "  runs, first paint (ms), a copy due:  $(cut -d' ' -f1 "$work/due" | tr '\n' ' ')"
awk -v a="$due" -v b="$fresh" 'BEGIN { printf "  due / not due: %.3f\n", a / b }'
