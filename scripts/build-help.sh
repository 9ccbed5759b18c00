#!/usr/bin/env bash
# Builds the help file from its sources in help/:
#   scripts/build-help.sh SOURCE_DIR STAGE_DIR OUTPUT.chm
# The sources are UTF-8 so that they read well in the repository. The help
# file's language is Russian (0x419), and readers take its project, contents
# and index as Windows-1251, so they are converted into the stage folder first;
# topics get the matching charset. The project's [FILES] section is filled
# with every topic, style sheet and image, then chmcmd compiles. chmcmd names
# the map's topics by the stage folder's absolute paths; chm-relative-map.py
# then makes them the file's own paths (topics/card.htm).
set -euo pipefail
src="$(cd "$1" && pwd)"
stage="$2"
out="$3"

rm -rf "$stage"
mkdir -p "$stage"
stage="$(cd "$stage" && pwd)"
# Every character of the sources needs a Windows-1251 form (others are
# written as HTML entities, such as &minus;).
to1251() {
    iconv -f UTF-8 -t WINDOWS-1251 "$1" >"$2" || {
        echo "build-help: $1 has a character without a Windows-1251 form" >&2
        exit 1
    }
}

# images/ is there only once a topic has a picture (git keeps no empty folder).
(cd "$src" && find topics $([ -d images ] && echo images) -type f | LC_ALL=C sort) >"$stage/files.lst"
while read -r f; do
    mkdir -p "$stage/$(dirname "$f")"
    case "$f" in
    *.htm | *.html)
        to1251 "$src/$f" "$stage/$f"
        sed -i 's/charset=utf-8/charset=windows-1251/I' "$stage/$f"
        ;;
    *) cp "$src/$f" "$stage/$f" ;;
    esac
done <"$stage/files.lst"
to1251 "$src/contents.hhc" "$stage/contents.hhc"
to1251 "$src/index.hhk" "$stage/index.hhk"
cp "$src/contexts.map" "$stage/contexts.map"
to1251 "$src/talven.hhp" "$stage/talven.hhp"
{
    printf '\r\n[FILES]\r\n'
    sed 's/$/\r/' "$stage/files.lst"
} >>"$stage/talven.hhp"

log="$stage/chmcmd.log"
if ! (cd "$stage" && chmcmd --no-html-scan talven.hhp) >"$log" 2>&1 || grep -qi '^error' "$log" ||
    [ ! -f "$stage/talven.chm" ]; then
    cat "$log" >&2
    echo "build-help: chmcmd failed" >&2
    exit 1
fi
python3 "$(dirname "$0")/chm-relative-map.py" "$stage/talven.chm" "$stage"
mkdir -p "$(dirname "$out")"
mv "$stage/talven.chm" "$out"
