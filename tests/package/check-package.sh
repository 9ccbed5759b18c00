#!/usr/bin/env bash
# Builds the Debian package and checks it as a user's machine and Debian's
# tools see it: its contents, its fields, lintian, the menu entry and the
# AppStream metadata, and an unpacked copy that makes a working folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
deb="$(bash "$root/scripts/package.sh" | tail -n 1)"
version="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
passes=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; passes=$((passes + 1)); }

[ "$(basename "$deb")" = "talven_${version}_amd64.deb" ] && pass "file name" || fail "file name $deb"

# Fields: the version of the changelog (the About dialog's), the libraries'
# dependencies, fonts and LibreOffice recommended.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Version)" = "$version" ] && pass "version $version" || fail "version $(field Version)"
for lib in libqt6widgets6 libsqlite3-0 libzip4 libpugixml1v5 libchm1; do
    field Depends | grep -q "$lib" && pass "depends on $lib" || fail "no dependency on $lib: $(field Depends)"
done
for pkg in fonts-wine libreoffice-calc; do
    field Recommends | grep -q "$pkg" && pass "recommends $pkg" || fail "does not recommend $pkg"
done

# Contents.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
for path in /usr/bin/talven /usr/bin/talven-admin \
    /usr/share/talven/talven.chm /usr/share/talven/list.xlsx /usr/share/talven/summary.xlsx \
    /usr/share/talven/cities.dat /usr/share/talven/regions.dat /usr/share/talven/talven.ini \
    /usr/share/applications/ru.talven.Talven.desktop \
    /usr/share/icons/hicolor/scalable/apps/talven.svg \
    /usr/share/metainfo/ru.talven.Talven.metainfo.xml \
    /usr/share/man/man1/talven.1.gz /usr/share/man/man8/talven-admin.8.gz \
    /usr/share/man/ru/man1/talven.1.gz /usr/share/man/ru/man8/talven-admin.8.gz \
    /usr/share/doc/talven/copyright /usr/share/doc/talven/changelog.gz; do
    grep -qx "$path" "$work/contents" && pass "holds $path" || fail "does not hold $path"
done
# Nothing of the build or test trees.
if grep -E 'test|bench|/usr/bin/.*\.chm|/usr/lib/.*\.a$' "$work/contents"; then
    fail "build or test files in the package"
else
    pass "no build or test files"
fi

# Debian's checks.
if lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian" 2>&1; then
    pass "lintian: no error or warning"
else
    cat "$work/lintian"
    fail "lintian"
fi
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/ru.talven.Talven.desktop" &&
    pass "desktop-file-validate" || fail "desktop-file-validate"
grep -qx 'Name=Тальвен' "$work/root/usr/share/applications/ru.talven.Talven.desktop" &&
    grep -qx 'Categories=Office;Database;' "$work/root/usr/share/applications/ru.talven.Talven.desktop" &&
    pass "menu entry name and categories" || fail "menu entry name or categories"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/ru.talven.Talven.metainfo.xml" >"$work/as" 2>&1 &&
    pass "appstreamcli validate" || { cat "$work/as"; fail "appstreamcli validate"; }
grep -q "<release version=\"$version\"" "$work/root/usr/share/metainfo/ru.talven.Talven.metainfo.xml" &&
    pass "AppStream release $version" || fail "AppStream release is not $version"
for page in man1/talven.1.gz man8/talven-admin.8.gz ru/man1/talven.1.gz ru/man8/talven-admin.8.gz; do
    if LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$work/root/usr/share/man/$page" 2>"$work/man.err" | grep -q .; then
        [ -s "$work/man.err" ] && { cat "$work/man.err"; fail "manual page $page warns"; } || pass "manual page $page"
    else
        fail "manual page $page"
    fi
done

# An unpacked copy works like an installed one: init makes a complete working
# folder from the package's own files.
"$work/root/usr/bin/talven-admin" init "$work/folder" >/dev/null
for f in talvendata.sdb talven.ini cities.dat regions.dat list.xlsx summary.xlsx; do
    [ -f "$work/folder/$f" ] || { fail "init made no $f"; continue; }
    [ "$f" = talvendata.sdb ] || cmp -s "$work/folder/$f" "$work/root/usr/share/talven/$f" ||
        fail "$f differs from the installed default"
done
[ "$(sqlite3 "$work/folder/talvendata.sdb" 'SELECT count(*) FROM branches')" -gt 0 ] &&
    pass "init: a register with the branch classifier" || fail "init: no branch classifier"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
