#!/usr/bin/env bash
# Starts the program on the demo working directory under a virtual X display
# with its own session and accessibility bus (AT-SPI), and lists the
# accessibility tree of its main window as assistive technology reads it:
# role and name of every object.
#   scripts/accessibility-tree.sh            the whole tree
#   scripts/accessibility-tree.sh --missing  only controls without a name (exit 1 if any)
# Builds first when the program is missing (SKIP_BUILD=1 never builds);
# BUILD_DIR, TALVEN_DEMO_DIR and WAIT_SECONDS adjust it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/lib/display.sh"
prepare_program
wait_seconds="${WAIT_SECONDS:-4}"
for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done

# The inner part runs inside a D-Bus session of its own.
if [ "${1:-}" != "--inside-session" ]; then
    exec dbus-run-session -- bash "${BASH_SOURCE[0]}" --inside-session "$@"
fi
shift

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

(cd "$demo" && QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$program") &
app_pid=$!
sleep "$wait_seconds"
if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "the program ended before its tree was read" >&2
    exit 1
fi
# Debian's own Python: python3-pyatspi is installed for it.
/usr/bin/python3 "$root/scripts/accessibility-tree.py" talven "$@"
