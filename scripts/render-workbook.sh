#!/usr/bin/env bash
# Renders a workbook as LibreOffice shows it: converted headless to PDF, then
# each page to a PNG, to look at row heights, wrapping and widths by eye.
#   scripts/render-workbook.sh BOOK.xlsx [OUTDIR]     (default: beside the book)
# Prints the PNG files written. Uses a private LibreOffice profile, so it can
# run beside a LibreOffice the user has open.
set -euo pipefail
book="${1:?usage: render-workbook.sh BOOK.xlsx [OUTDIR]}"
[ -f "$book" ] || { echo "no workbook at $book" >&2; exit 1; }
out="${2:-$(dirname "$book")}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
for tool in soffice pdftoppm; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
soffice --headless --norestore "-env:UserInstallation=file://$profile" \
    --convert-to pdf --outdir "$out" "$book" >/dev/null 2>&1
name="$(basename "${book%.*}")"
pdf="$out/$name.pdf"
# LibreOffice exits with 0 even when it could not read the file: the PDF decides.
[ -s "$pdf" ] || { echo "LibreOffice wrote no PDF for $book" >&2; exit 1; }
pdftoppm -r "${DPI:-110}" -png "$pdf" "$out/$name"
ls "$out/$name"*.png
