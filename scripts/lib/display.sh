# Sourced by the scripts that run the program under a virtual X display
# (screenshot.sh, accessibility-tree.sh). Expects root (the repository) set.

# Sets build, demo, program and admin (BUILD_DIR and TALVEN_DEMO_DIR adjust
# them); builds first when the program or the administrator's tool is missing
# (SKIP_BUILD=1 never builds), and makes the demo working directory when it
# has no register yet.
prepare_program() {
    build="${BUILD_DIR:-$root/build}"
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

# Starts Xvfb with the screen given (WxHxD) on a display of our own, the first
# free number from 99 on; sets display and xvfb_pid and returns once the
# display takes clients (or after five seconds).
start_display() {
    display=99
    while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
        display=$((display + 1))
    done
    Xvfb ":$display" -screen 0 "$1" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$display" ] && break
        sleep 0.1
    done
}
