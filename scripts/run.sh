#!/usr/bin/env bash
# Builds the program and starts it on the demo working directory (made once,
# in demo/ beside the sources, ignored by git).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
demo="${TALVEN_DEMO_DIR:-$root/demo}"
bash "$root/scripts/build.sh"
if [ ! -f "$demo/talvendata.sdb" ]; then
    "$build/bin/talven-admin" demo "$demo"
fi
# A demo folder made before the reports had templates gets them (never replaced).
for t in list.xlsx summary.xlsx; do
    [ -e "$demo/$t" ] || cp "$root/templates/$t" "$demo/$t"
done
cd "$demo"
exec "$build/bin/talven" "$@"
