#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests.
#
#   pg-test-server.sh start STATE_DIR   initdb into a new temporary directory, start the
#                                      server on 127.0.0.1 and a free port, and write
#                                      STATE_DIR/uri (the server's postgresql:// URI, for the
#                                      database "postgres"), STATE_DIR/pid and STATE_DIR/data;
#                                      the members of the role talven_password_users log
#                                      in with a password, every other role is trusted
#   pg-test-server.sh stop STATE_DIR    stop that server by its pid and remove its directory
#
# initdb refuses root: run as root, the server belongs to the unprivileged system
# user "postgres" (made by Debian's postgresql package). A start first stops a
# server left behind by an earlier run with the same STATE_DIR.
set -euo pipefail

cmd="${1:?start or stop}"
state="${2:?state directory}"

pg_bin() {
    local dir
    dir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
    [ -n "$dir" ] && [ -x "$dir/initdb" ] || { echo "PostgreSQL server not installed (apt-get install postgresql)" >&2; exit 1; }
    echo "$dir"
}

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

stop() {
    if [ -f "$state/pid" ]; then
        local pid data
        pid="$(cat "$state/pid")"
        data="$(cat "$state/data" 2>/dev/null || true)"
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill -INT "$pid" 2>/dev/null || true
            for _ in $(seq 1 100); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
        fi
        case "$data" in
            /tmp/*|"${TMPDIR:-/tmp}"/*) rm -rf "$data" ;;
        esac
        rm -f "$state/pid" "$state/uri" "$state/data"
    fi
}

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

start() {
    mkdir -p "$state"
    stop
    local bin dir port
    bin="$(pg_bin)"
    dir="$(mktemp -d "${TMPDIR:-/tmp}/talven-pg.XXXXXX")"
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    echo "$dir" > "$state/data"
    as_owner "$bin/initdb" -D "$dir/data" -U talven -A trust -E UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log" >&2; exit 1; }
    # Every role trusts, but the members of talven_password_users log in with
    # a password: the tests of the password box and of libpq's password file.
    as_owner sed -i '1i host all +talven_password_users 127.0.0.1/32 scram-sha-256' "$dir/data/pg_hba.conf"
    for attempt in 1 2 3; do
        port="$(free_port)"
        if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
            -o "-h 127.0.0.1 -p $port -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
            start >/dev/null; then
            break
        fi
        [ "$attempt" -eq 3 ] && { cat "$dir/server.log" >&2; exit 1; }
    done
    head -n 1 "$dir/data/postmaster.pid" > "$state/pid"
    "$bin/psql" -X -q -h 127.0.0.1 -p "$port" -U talven -d postgres -v ON_ERROR_STOP=1 \
        -c "CREATE ROLE talven_password_users NOLOGIN" >/dev/null
    echo "postgresql://talven@127.0.0.1:$port/postgres" > "$state/uri"
}

case "$cmd" in
    start) start ;;
    stop) stop ;;
    *) echo "usage: $0 start|stop STATE_DIR" >&2; exit 2 ;;
esac
