#!/usr/bin/env bash
# Runs inside a D-Bus session of its own (dbus-run-session): starts a virtual
# X display, the session's accessibility bus (AT-SPI) and the program on the
# working directory given, then runs a client of the bus and ends them all.
#   bus-session.sh PROGRAM WORKDIR CLIENT [ARGS...]
# The exit status is the client's. The client waits for the program's window
# itself (scripts/lib/accessibility_bus.py).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/scripts/lib/display.sh"
# The program starts in its working directory: its path must not be relative.
program="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
workdir="$2"
shift 2

xvfb_pid=
bus_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT
start_display 1024x768x24
export DISPLAY=":$display"
# The accessibility bus, launched for this session (it also starts the registry).
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus_pid=$!
sleep 1

(cd "$workdir" && QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$program") &
app_pid=$!
status=0
"$@" || status=$?
if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "the program ended while the bus was read" >&2
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
