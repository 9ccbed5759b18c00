# Sourced by the scripts that run the program under a virtual X display
# (screenshot.sh, accessibility-tree.sh). Expects root (the repository) set.

# Sets build, demo, program and admin (BUILD_DIR and TALVEN_DEMO_DIR adjust
# them); builds first when the program or the administrator's tool is missing
# (SKIP_BUILD=1 never builds), and makes the demo working directory when it
# has no register yet.
prepare_program() {
    build="${BUILD_DIR:-$root/build}"
    # The program starts in the demo directory: the build's path must not be relative.
    mkdir -p "$build"
    build="$(cd "$build" && pwd)"
    demo="${TALVEN_DEMO_DIR:-$root/demo}"
    program="$build/bin/talven"
    admin="$build/bin/talven-admin"
    if [ "${SKIP_BUILD:-0}" != 1 ] && { [ ! -x "$program" ] || [ ! -x "$admin" ]; }; then
        BUILD_DIR="$build" bash "$root/scripts/build.sh"
    fi
    [ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
    if [ ! -f "$demo/talvendata.sdb" ]; then
        [ -x "$admin" ] || { echo "no administrator's tool at $admin" >&2; exit 1; }
        "$admin" demo "$demo"
    fi
}

# Starts Xvfb with the screen given (WxHxD) on a display of its own: Xvfb
# picks a free number itself (-displayfd), so that runs started at once do
# not take the same one. Sets display and xvfb_pid and returns once the
# display takes clients.
start_display() {
    local number_file
    number_file="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    display=
    for _ in $(seq 100); do
        display="$(tr -dc 0-9 <"$number_file")"
        [ -n "$display" ] && break
        sleep 0.1
    done
    rm -f "$number_file"
    [ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
}
