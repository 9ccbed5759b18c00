#!/usr/bin/env bash
# Starts the program on the demo working directory under a virtual X display
# with its own session and accessibility bus (AT-SPI), and lists the
# accessibility tree of its main window as assistive technology reads it:
# role and name of every object.
#   scripts/accessibility-tree.sh                        the whole tree
#   scripts/accessibility-tree.sh --open "Справка/О программе"
#                                  also the window a command opens (repeatable)
#   scripts/accessibility-tree.sh --missing              only the faults: unnamed
#                                  controls and buttons, drop-downs named by their
#                                  value, names that stand twice (exit 1 if any);
#                                  reads the main window, the card and the
#                                  menus' windows
# Builds first when the program is missing (SKIP_BUILD=1 never builds);
# BUILD_DIR and TALVEN_DEMO_DIR adjust it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/lib/display.sh"
prepare_program
for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done
# Debian's own Python: python3-pyatspi is installed for it.
exec dbus-run-session -- bash "$root/scripts/lib/bus-session.sh" "$program" "$demo" \
    /usr/bin/python3 "$root/scripts/accessibility-tree.py" talven "$@"
