#!/usr/bin/env bash
# The growth table of bench/README.md: makes demo registers of 10,000, 100,000
# and 1,000,000 organisations under /tmp (talven-admin demo DIR
# --organisations N), runs every measurement in a fresh process REPS times
# (going round all the steps REPS times) and
# prints the markdown tables (median time and median peak memory of each step,
# the ratios to the bare references measured in the same run, the growth from
# one size to the next). Progress goes to standard error.
#   bash scripts/bench-table.sh                 # the three sizes, 3 runs each
#   SIZES="10000 100000" REPS=5 bash scripts/bench-table.sh
#   ENGINE=server SIZES="10000 100000" bash scripts/bench-table.sh
# With ENGINE=server the registers are on a throw-away PostgreSQL server
# started for the run (scripts/pg-test-server.sh: 127.0.0.1, a free port,
# stopped by its pid at the end): each demo register is copied into a
# database of its own (talven-admin copy FILE postgresql://...) and named in
# its folder's talven.ini; the bare references are libpq reading the same
# query, pg_dump and psql.
# Needs a build (scripts/build.sh) and the sqlite3 shell (on a server: the
# PostgreSQL server, psql and pg_dump). A 1,000,000 register takes about 1 GB
# of disk, its backup script as much again; all of it is removed at the end.
# BUILD_DIR names another build folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
sizes="${SIZES:-10000 100000 1000000}"
reps="${REPS:-3}"
engine="${ENGINE:-file}"
admin="$build/bin/talven-admin"
measure="$build/bench/table/table_measure"
shell="$(command -v sqlite3 || true)"
for f in "$admin" "$measure"; do
    [ -x "$f" ] || { echo "missing $f: run scripts/build.sh first" >&2; exit 1; }
done
case "$engine" in
    file) [ -n "$shell" ] || { echo "the sqlite3 shell is needed for the references" >&2; exit 1; } ;;
    server)
        for p in psql pg_dump; do
            command -v "$p" >/dev/null || { echo "$p is needed for the references" >&2; exit 1; }
        done
        ;;
    *) echo "ENGINE is file or server" >&2; exit 2 ;;
esac

work="$(mktemp -d /tmp/talven-bench-table.XXXXXX)"
chmod 755 "$work"
cleanup() {
    [ "$engine" = server ] && bash "$root/scripts/pg-test-server.sh" stop "$work/pg" || true
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

if [ "$engine" = server ]; then
    bash "$root/scripts/pg-test-server.sh" start "$work/pg"
    base="$(sed 's|/postgres$||' "$work/pg/uri")"
fi
# sql DATABASE COMMAND: one command on the bench's server.
sql() { PGOPTIONS='--client-min-messages=warning' psql -X -q -v ON_ERROR_STOP=1 -d "$base/$1" -c "$2" >/dev/null; }
# fresh_database NAME: an empty database of that name on the server.
fresh_database() {
    sql postgres "DROP DATABASE IF EXISTS $1"
    sql postgres "CREATE DATABASE $1"
}

load() { cut -d' ' -f1-3 /proc/loadavg; }
load_start="$(load)"
started="$(date -u '+%Y-%m-%d %H:%M UTC')"
commit="$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"

# median FILE COLUMN: the median of one column of the runs' lines.
median() { cut -d' ' -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# once N STEP COMMAND...: the command once, its line added to $work/N.STEP.
once() {
    local n="$1" step="$2"
    shift 2
    if [ "$step" = restore ] || [ "$step" = shell-restore ]; then
        if [ "$engine" = server ]; then
            # An empty register made as copy makes one; the reference gets its
            # tables without rows (the program's restore empties them itself).
            fresh_database "target_$n"
            "$admin" copy "$work/$n/empty/talvendata.sdb" "$base/target_$n" >/dev/null
            [ "$step" = restore ] ||
                sql "target_$n" "DO \$\$ DECLARE t text; BEGIN FOR t IN SELECT tablename FROM pg_tables WHERE schemaname = 'public' LOOP EXECUTE 'TRUNCATE ' || quote_ident(t); END LOOP; END \$\$"
        else
            rm -f "$work/$n/target.sdb"
            cp "$work/$n/empty/talvendata.sdb" "$work/$n/target.sdb"
        fi
    fi
    if ! "$@" >>"$work/$n.$step" 2>"$work/errors"; then
        echo "failed: $*" >&2
        tail -5 "$work/errors" >&2
        exit 1
    fi
}

module_steps="startup open bare bare-shown bare-list again again-changed again-changed-whole sorted escape resident export export-menu export6 lxw lxw-constant summary summary-sql branchlist branchlist-ref"
steps="$module_steps backup dump restore shell-restore"
# STEPS="summary summary-sql restore shell-restore" runs only those (each
# beside its reference: name both); the tables then show only their rows.
if [ -n "${STEPS:-}" ]; then
    wanted=" $STEPS "
    keep() { local s out=""; for s in $1; do [[ "$wanted" == *" $s "* ]] && out+="$s "; done; echo "$out"; }
    module_steps="$(keep "$module_steps")"
    steps="$(keep "$steps")"
fi
wants() { [[ " $steps " == *" $1 "* ]]; }
for n in $sizes; do
    dir="$work/$n"
    echo "$n organisations: making the register" >&2
    "$admin" demo "$dir/register" --organisations "$n" >/dev/null
    "$admin" init "$dir/empty" >/dev/null
    if [ "$engine" = server ]; then
        fresh_database "register_$n"
        db="$base/register_$n"
        "$admin" copy "$dir/register/talvendata.sdb" "$db" >/dev/null
        rm "$dir/register/talvendata.sdb"
        # The register's folder names the server (its talven.ini has no [DATABASE] of its own).
        printf '\r\n[DATABASE]\r\nserver=%s\r\n' "$db" >>"$dir/register/talven.ini"
        export TALVEN_TABLE_SERVER="$db"
        target="$base/target_$n"
        # The restore's reference: pg_dump's own default output (COPY ...
        # FROM stdin for the rows of each table, then the sequences) read by
        # psql in one transaction. (The register's name index calls its
        # functions by their plain names, so the script keeps the usual
        # search path.)
        pg_dump --data-only "$db" | grep -v "set_config('search_path'" >"$dir/reference.sql"
    else
        db="$dir/register/talvendata.sdb"
        target="$dir/target.sdb"
    fi
    "$admin" backup "$db" "$dir/copy.sql"
    [ "$engine" = server ] || "$measure" utf8-script "$dir/copy.sql" "$dir/copy-utf8.sql" 2>/dev/null
    for step in $steps; do : >"$work/$n.$step"; done
    # The runs go round all the steps in turn, so that a change of the
    # machine's speed while they run falls on every step alike.
    for ((r = 1; r <= reps; r++)); do
        for step in $module_steps; do
            once "$n" "$step" "$measure" "$step" "$dir/register" "$dir/out.xlsx"
            rm -f "$dir/out.xlsx"
        done
        ! wants backup || once "$n" backup "$measure" backup "$dir/register" "$dir/ours.sql"
        if ! wants dump; then
            :
        elif [ "$engine" = server ]; then
            once "$n" dump "$measure" run pg_dump --data-only -f "$dir/shell.sql" "$db"
        else
            once "$n" dump "$measure" run --stdout "$dir/shell.sql" "$shell" "$dir/register/talvendata.sdb" .dump
        fi
        rm -f "$dir/ours.sql" "$dir/shell.sql"
        ! wants restore || once "$n" restore "$measure" run "$admin" restore "$dir/copy.sql" "$target"
        if ! wants shell-restore; then
            :
        elif [ "$engine" = server ]; then
            once "$n" shell-restore "$measure" run psql -X -q -1 -v ON_ERROR_STOP=1 -f "$dir/reference.sql" "$target"
        else
            once "$n" shell-restore "$measure" run "$shell" -bail "$target" ".read '$dir/copy-utf8.sql'"
        fi
        echo "  $n: run $r of $reps done" >&2
    done
    for step in $steps; do
        echo "  $n $step: $(median "$work/$n.$step" 1) ms, $(median "$work/$n.$step" 2) MiB" >&2
    done
    rm -rf "$dir/register" "$dir/target.sdb" "$dir/copy.sql" "$dir/copy-utf8.sql" "$dir/reference.sql"
    if [ "$engine" = server ]; then
        sql postgres "DROP DATABASE register_$n"
        sql postgres "DROP DATABASE IF EXISTS target_$n"
    fi
done
load_end="$(load)"

# ---- the tables ------------------------------------------------------------------

# cell N STEP: "time, peak".
cell() {
    local f="$work/$1.$2"
    awk -v ms="$(median "$f" 1)" -v mb="$(median "$f" 2)" 'BEGIN {
        if (ms < 1000) t = sprintf("%d ms", ms); else t = sprintf("%.2f s", ms / 1000);
        printf "%s, %d MiB", t, mb }'
}
# ratio A_FILE A_COL B_FILE B_COL: median(A) / median(B).
ratio() { awk -v a="$(median "$1" "$2")" -v b="$(median "$3" "$4")" 'BEGIN { printf (b > 0 ? "%.2f" : "–"), (b > 0 ? a / b : 0) }'; }
# growth A_FILE B_FILE FACTOR: median(A) / median(B), in red (a formula colour
# the markdown renders) when above 10.5 for a tenfold register (FACTOR: how
# many times larger A's register is).
growth() {
    awk -v a="$(median "$1" 1)" -v b="$(median "$2" 1)" -v f="$3" 'BEGIN {
        if (b <= 0) { printf "–"; exit }
        g = a / b
        if (g > 10.5 * f / 10) printf "$\\color{red}{%.2f}$", g; else printf "%.2f", g }'
}

if [ "$engine" = server ]; then
    bare_title="Bare libpq (the whole result at once)"
    dump_title="pg_dump --data-only"
    dump_ratio="pg_dump"
    restore_title="psql -1 reading pg_dump --data-only (its default: COPY FROM stdin)"
    restore_ratio="psql restore"
else
    bare_title="Bare sqlite3_step loop"
    dump_title="sqlite3 shell .dump"
    dump_ratio="sqlite3 .dump"
    restore_title="sqlite3 shell reading the same script (UTF-8, one transaction)"
    restore_ratio="sqlite3 shell restore"
fi

set -- $sizes
header="| Step |"
rule="|---|"
for n in "$@"; do
    header+=" $n |"
    rule+="---|"
done
prev=""
for n in "$@"; do
    if [ -n "$prev" ]; then
        header+=" time ×, $prev → $n |"
        rule+="---|"
    fi
    prev="$n"
done

[ "$engine" = file ] || echo "On the server engine: PostgreSQL $(psql -X -At -d "$base/postgres" -c 'SHOW server_version'), a throw-away server on 127.0.0.1."
echo "Measured $started at commit $commit, $(nproc) CPUs, load average $load_start at the start and $load_end at the end;"
echo "median of $reps runs, each in a fresh process. Peak: the process's resident high-water mark during"
echo "the step (start-up and the other programs: of the whole process); peak growth: the peak less the"
echo "resident size before the step."
echo
echo "$header"
echo "$rule"
while IFS='|' read -r step title; do
    wants "$step" || continue
    line="| $title |"
    for n in "$@"; do line+=" $(cell "$n" "$step") |"; done
    prev=""
    for n in "$@"; do
        [ -z "$prev" ] || line+=" $(growth "$work/$n.$step" "$work/$prev.$step" "$((n / prev))") |"
        prev="$n"
    done
    echo "$line"
done <<EOF
startup|Start-up to first paint (list open, its first rows)
open|Open of the list (data module, read whole)
bare|*$bare_title over the list's query*
bare-shown|*$bare_title over the columns the list shows*
bare-list|*$bare_title over the columns the list reads (shown, colours, code order, key)*
again|Back to all ("любая") after one form of ownership
again-changed|The same, another program having changed one organisation meanwhile (first rows and count shown)
again-changed-whole|The same, until the rest of the list is read in idle time
sorted|Sorted re-run: the whole list by name narrowed to one ownership, back to all
escape|Esc in "Поиск" after a name search (main window, painted)
export|List export (deflate level 1, the program's)
export-menu|List export from the menu (progress display past 0.5 s)
export6|List export at deflate level 6
lxw|*libxlsxwriter reading the same rows (level 6)*
lxw-constant|*libxlsxwriter, constant-memory mode*
summary|"Сводный паспорт" (the list open before it)
summary-sql|*Its figures by aggregate SQL, one statement per set*
branchlist|"Список по отраслям" (workbook written, list shown again)
branchlist-ref|*The ordered query streamed by libxlsxwriter, constant memory*
backup|Backup (the program's script)
dump|*$dump_title*
restore|Restore (talven-admin restore FILE DB)
shell-restore|*$restore_title*
EOF

# table_head TITLE SIZES...: a table's title row and rule, a column for each size.
table_head() {
    local title="$1" header rule="|---|"
    shift
    header="| $title |"
    for n in "$@"; do
        header+=" $n |"
        rule+="---|"
    done
    echo
    echo "$header"
    echo "$rule"
}

table_head Ratio "$@"
while IFS='|' read -r title a acol b bcol; do
    wants "$a" && wants "$b" || continue
    line="| $title |"
    for n in "$@"; do line+=" $(ratio "$work/$n.$a" "$acol" "$work/$n.$b" "$bcol") |"; done
    echo "$line"
done <<EOF
open / bare read|open|1|bare|1
back to all / bare read of the shown columns|again|1|bare-shown|1
back to all, register changed / bare read of the shown columns|again-changed|1|bare-shown|1
the same, the whole list read / bare read of the shown columns|again-changed-whole|1|bare-shown|1
the same, the whole list read / bare read of the columns the list reads|again-changed-whole|1|bare-list|1
sorted re-run / bare read of the shown columns|sorted|1|bare-shown|1
Esc in "Поиск" / bare read of the shown columns|escape|1|bare-shown|1
sorted re-run / bare read|sorted|1|bare|1
sorted re-run / open|sorted|1|open|1
sorted re-run peak / resident after opening the list|sorted|2|open|4
export level 1 / libxlsxwriter|export|1|lxw|1
export from the menu / export|export-menu|1|export|1
export level 6 / libxlsxwriter|export6|1|lxw|1
export level 1 / libxlsxwriter constant memory|export|1|lxw-constant|1
export level 6 / libxlsxwriter constant memory|export6|1|lxw-constant|1
export peak growth / libxlsxwriter's|export|5|lxw|5
export peak growth / libxlsxwriter constant memory's|export|5|lxw-constant|5
summary / aggregate SQL|summary|1|summary-sql|1
list by branches / ordered query streamed|branchlist|1|branchlist-ref|1
backup / $dump_ratio|backup|1|dump|1
restore / $restore_ratio|restore|1|shell-restore|1
EOF

wants resident || exit 0
table_head "The list's resident memory (MiB)" "$@"
while IFS='|' read -r title col; do
    line="| $title |"
    for n in "$@"; do line+=" $(median "$work/$n.resident" "$col") |"; done
    echo "$line"
done <<'EOF'
after the first paint of the main window|2
after ordering by name, one form of ownership and back to all|3
after an export from the menu|4
the export's peak growth|5
EOF
