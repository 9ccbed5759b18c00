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
# Both workbooks are then written again with fixed entry times and document
# dates, so an unchanged source gives the same bytes.
python3 - <<'PY'
import re, sys, zipfile, os

def rewrite(path, edit):
    with zipfile.ZipFile(path) as z:
        entries = [(i.filename, z.read(i.filename)) for i in z.infolist()]
    tmp = path + '.part'
    with zipfile.ZipFile(tmp, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, edit(name, data))
    os.replace(tmp, path)

def fixed_dates(name, data):
    if name == 'docProps/core.xml':
        text = data.decode('utf-8')
        text = re.sub(r'(<dcterms:(created|modified)[^>]*>)[^<]*', r'\g<1>2026-01-01T00:00:00Z', text)
        return text.encode('utf-8')
    return data

def list_columns(name, data):
    data = fixed_dates(name, data)
    if name != 'xl/worksheets/sheet1.xml':
        return data
    xml = data.decode('utf-8')
    for col, letter in ((2, 'B'), (3, 'C'), (4, 'D')):
        m = re.search(r'<c r="%s5" s="(\d+)"' % letter, xml)
        if not m:
            sys.exit('list.xlsx: no styled cell %s5' % letter)
        xml, n = re.subn(r'(<col [^>]*max="%d" min="%d" )style="\d+"' % (col, col),
                         r'\g<1>style="%s"' % m.group(1), xml)
        if n != 1:
            sys.exit('list.xlsx: no column %d' % col)
    return xml.encode('utf-8')

rewrite('list.xlsx', list_columns)
rewrite('summary.xlsx', fixed_dates)
PY
chmod 644 list.xlsx summary.xlsx
echo "templates/list.xlsx templates/summary.xlsx"
