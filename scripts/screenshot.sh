#!/usr/bin/env bash
# Starts the program on the demo working directory under a virtual X display
# and saves a picture of the screen.
#   scripts/screenshot.sh [OUT.png]     (default: screenshot.png in the build dir)
# Builds first when the program or the administrator's tool is missing
# (SKIP_BUILD=1 never builds). BUILD_DIR, TALVEN_DEMO_DIR, WAIT_SECONDS and
# SCREEN (WxHxD) adjust it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/lib/display.sh"
prepare_program
out="${1:-$build/screenshot.png}"
wait_seconds="${WAIT_SECONDS:-4}"
screen="${SCREEN:-1024x768x24}"

mkdir -p "$(dirname "$out")"
out="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")"

xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT
start_display "$screen"

(cd "$demo" && DISPLAY=":$display" QT_QPA_PLATFORM=xcb exec "$program") &
app_pid=$!
sleep "$wait_seconds"
if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "the program ended before the picture was taken" >&2
    exit 1
fi
DISPLAY=":$display" import -window root "$out"
echo "$out"
