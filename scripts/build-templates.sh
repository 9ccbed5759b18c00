#!/usr/bin/env bash
# Rebuilds the report templates templates/list.xlsx and templates/summary.xlsx
# from their flat ODS sources (templates/*.fods) with LibreOffice headless.
# Only needed after a source was changed: the built workbooks are committed,
# and the program never needs LibreOffice to fill a report.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here/templates"
profile="$(mktemp -d)"
out="$(mktemp -d)"
trap 'rm -rf "$profile" "$out"' EXIT
for name in list summary; do
    soffice --headless --norestore "-env:UserInstallation=file://$profile" \
        --convert-to "xlsx:Calc MS Excel 2007 XML" --outdir "$out" "$name.fods" >/dev/null 2>&1
    [ -s "$out/$name.xlsx" ] || { echo "LibreOffice did not convert $name.fods" >&2; exit 1; }
    mv "$out/$name.xlsx" "$name.xlsx"
done

# LibreOffice writes no column styles: the list's columns 2-4 take the style
# of their cell in row 5, so the rows the report adds below look the same.
python3 - list.xlsx <<'PY'
import re, sys, zipfile, shutil, tempfile
path = sys.argv[1]
part = 'xl/worksheets/sheet1.xml'
with zipfile.ZipFile(path) as z:
    entries = [(i, z.read(i.filename)) for i in z.infolist()]
xml = dict((i.filename, d) for i, d in entries)[part].decode('utf-8')
for col, letter in ((2, 'B'), (3, 'C'), (4, 'D')):
    m = re.search(r'<c r="%s5" s="(\d+)"' % letter, xml)
    if not m:
        sys.exit('list.xlsx: no styled cell %s5' % letter)
    xml, n = re.subn(r'(<col [^>]*max="%d" min="%d" )style="\d+"' % (col, col), r'\g<1>style="%s"' % m.group(1), xml)
    if n != 1:
        sys.exit('list.xlsx: no column %d' % col)
tmp = tempfile.NamedTemporaryFile(delete=False, dir='.', suffix='.xlsx')
with zipfile.ZipFile(tmp, 'w', zipfile.ZIP_DEFLATED) as z:
    for info, data in entries:
        z.writestr(info, xml.encode('utf-8') if info.filename == part else data)
tmp.close()
shutil.move(tmp.name, path)
PY
chmod 644 list.xlsx summary.xlsx
echo "templates/list.xlsx templates/summary.xlsx"
