#!/usr/bin/env bash
# Builds the Debian package build/package/talven_<version>_amd64.deb: a Release
# build of a copy of the sources (the files git tracks, as they are in the
# working tree), made with debhelper from debian/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${PACKAGE_DIR:-$root/build/package}"
bash "$root/scripts/install-deps.sh"

version="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
stage="$out/talven-$version"
rm -rf "$stage"
mkdir -p "$stage"
# A copy, so that the package build's own folders never land in the sources.
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 -I{} sh -c '[ -e "$1" ] && printf "%s\0" "$1" || true' _ {} |
    tar --null -T - -cf -) | tar -xf - -C "$stage"

(cd "$stage" && dpkg-buildpackage -b -us -uc -j"$(nproc)" >"$out/build.log" 2>&1) || {
    tail -n 40 "$out/build.log" >&2
    exit 1
}
deb="$out/talven_${version}_amd64.deb"
test -f "$deb"
rm -rf "$stage"
echo "$deb"
