#!/usr/bin/env bash
# Runs a client of the accessibility bus (a Python script for Debian's
# python3, which has python3-pyatspi) against the program on a fresh demo
# register, each run with its own X display, D-Bus session and bus.
#   run-on-bus.sh PROGRAM ADMIN CLIENT.py [ARGS...]
# Exit status: the client's; 1 when a tool is missing (scripts/install-deps.sh
# installs them all, so a missing one is a fault of the machine, not a reason to skip).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
program="$1"
admin="$2"
shift 2
for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$admin" demo "$work/demo" >/dev/null
HOME="$work" dbus-run-session -- bash "$root/scripts/lib/bus-session.sh" "$program" "$work/demo" \
    /usr/bin/python3 "$@"
