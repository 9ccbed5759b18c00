#!/usr/bin/env bash
# Starts the program on the demo working directory under a virtual X display
# and saves a picture of the screen.
#   scripts/screenshot.sh [OUT.png]     (default: screenshot.png in the build dir)
# Builds first when the program or the administrator's tool is missing
# (SKIP_BUILD=1 never builds). BUILD_DIR, TALVEN_DEMO_DIR, WAIT_SECONDS and
# SCREEN (WxHxD) adjust it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
demo="${TALVEN_DEMO_DIR:-$root/demo}"
out="${1:-$build/screenshot.png}"
wait_seconds="${WAIT_SECONDS:-4}"
screen="${SCREEN:-1024x768x24}"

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
mkdir -p "$(dirname "$out")"
out="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")"

# One display of our own: the first free number from 99 on.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done

(cd "$demo" && DISPLAY=":$display" QT_QPA_PLATFORM=xcb exec "$program") &
app_pid=$!
sleep "$wait_seconds"
if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "the program ended before the picture was taken" >&2
    exit 1
fi
DISPLAY=":$display" import -window root "$out"
echo "$out"
