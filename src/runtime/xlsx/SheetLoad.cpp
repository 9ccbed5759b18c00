// Reading a template's worksheet part: its cells into the compact rows, the rest
// kept as a DOM.

#include "runtime/core/Error.h"
#include "runtime/xlsx/Model.h"
#include "runtime/xlsx/SheetInternal.h"
#include "runtime/xlsx/Xml.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace rt::xlsx::detail {

namespace {

[[noreturn]] void badSheet(const std::string& part, const QString& what)
{
    throw Error(
        u"Файл книги повреждён или недопустим: часть %1: %2"_s.arg(QString::fromStdString(part), what));
}

} // namespace

void loadSheet(SheetModel& sheet, const std::string& bytes, WorkbookModel& book)
{
    const std::string& part = sheet.partName;
    parseXml(sheet.doc, bytes, part, book.limits.maxDepth);
    const pugi::xml_node root = sheet.doc.document_element();
    if (localName(root.name()) != "worksheet")
        badSheet(part, u"это не рабочий лист"_s);
    sheet.prefix = prefixOf(root);
    pugi::xml_node data = sheet.ensureChild("sheetData");

    const std::uint32_t styleCount = book.styles.count();
    const std::uint32_t stringCount = book.strings.size();
    unsigned previousRow = 0;
    for (pugi::xml_node rowNode = data.first_child(); rowNode; rowNode = rowNode.next_sibling()) {
        if (rowNode.type() != pugi::node_element || localName(rowNode.name()) != "row")
            continue;
        Row row{0, 0, false, 0, {}};
        const pugi::xml_attribute rAttr = attr(rowNode, "r");
        row.r = rAttr ? rAttr.as_uint() : previousRow + 1;
        if (row.r == 0 || row.r > kMaxRows)
            badSheet(part, u"неверный номер строки"_s);
        previousRow = row.r;
        std::string extra;
        for (pugi::xml_attribute a = rowNode.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view n = a.name();
            if (n == "r" || n == "spans")
                continue;
            if (n == "s")
                row.style = a.as_uint();
            else if (n == "customFormat")
                row.customFormat = a.as_bool();
            else
                appendAttr(extra, a.name(), a.value());
        }
        if (row.style >= styleCount)
            badSheet(part, u"строка ссылается на несуществующий стиль"_s);
        if (!extra.empty()) {
            sheet.rowAttrs.push_back(std::move(extra));
            row.extra = static_cast<std::uint32_t>(sheet.rowAttrs.size());
        }
        unsigned previousColumn = 0;
        for (pugi::xml_node c = rowNode.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element || localName(c.name()) != "c")
                continue;
            Cell cell{0, Kind::Blank, 0, {}};
            cell.v.integer = 0;
            unsigned column = previousColumn + 1;
            if (const pugi::xml_attribute ref = attr(c, "r")) {
                unsigned refRow = 0;
                if (!parseCellRef(ref.value(), refRow, column) || refRow != row.r)
                    badSheet(part, u"неверный адрес ячейки «%1»"_s.arg(QString::fromUtf8(ref.value())));
            }
            if (column > kMaxColumns)
                badSheet(part, u"слишком много столбцов"_s);
            previousColumn = column;
            cell.column = static_cast<std::uint16_t>(column);
            RawCell raw;
            bool other = false;
            for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
                const std::string_view n = a.name();
                if (n == "r")
                    continue;
                if (n == "s")
                    cell.style = a.as_uint();
                else if (n == "t")
                    raw.type = a.value();
                else {
                    appendAttr(raw.attrs, a.name(), a.value());
                    other = true;
                }
            }
            if (cell.style >= styleCount)
                badSheet(part, u"ячейка ссылается на несуществующий стиль"_s);
            pugi::xml_node v, f;
            bool rest = false;
            for (pugi::xml_node k = c.first_child(); k; k = k.next_sibling()) {
                const std::string_view n = localName(k.name());
                if (n == "v" && !v)
                    v = k;
                else if (n == "f" && !f)
                    f = k;
                else
                    rest = true;
            }
            const std::string_view t = raw.type;
            if (!f && !rest && !other && (t.empty() || t == "n") && v) {
                const std::string_view text = v.child_value();
                double number = 0;
                if (parseDouble(text, number) && std::isfinite(number)) {
                    cell.kind = Kind::Number;
                    cell.v.number = number;
                } else {
                    badSheet(part, u"неверное число «%1»"_s.arg(QString::fromUtf8(text.data(), text.size())));
                }
            } else if (!f && !rest && !other && t == "s" && v) {
                const unsigned long long idx = v.text().as_ullong(~0ull);
                if (idx >= stringCount)
                    badSheet(part, u"ссылка на несуществующую строку"_s);
                cell.kind = Kind::Shared;
                cell.v.index = static_cast<std::uint32_t>(idx);
            } else if (!f && !rest && !other && !v && (t.empty() || t == "n")) {
                cell.kind = Kind::Blank;
            } else {
                if (f) {
                    pugi::xml_document one;
                    one.append_copy(f);
                    raw.formula = serializeChildren(one);
                    if (std::string_view(attr(f, "t").value()) == "shared" && attr(f, "si")) {
                        raw.sharedIndex = attr(f, "si").as_int();
                        raw.sharedMaster = static_cast<bool>(attr(f, "ref"));
                    }
                    sheet.hasFormulas = true;
                    c.remove_child(f);
                }
                if (v) {
                    pugi::xml_document one;
                    one.append_copy(v);
                    raw.value = serializeChildren(one);
                    c.remove_child(v);
                }
                raw.body = serializeChildren(c);
                cell.kind = Kind::Raw;
                cell.v.index = static_cast<std::uint32_t>(sheet.raws.size());
                sheet.raws.push_back(std::move(raw));
            }
            row.cells.push_back(cell);
        }
        std::stable_sort(row.cells.begin(), row.cells.end(),
                         [](const Cell& a, const Cell& b) { return a.column < b.column; });
        for (size_t i = 1; i < row.cells.size(); ++i)
            if (row.cells[i].column == row.cells[i - 1].column)
                badSheet(part, u"ячейка записана дважды"_s);
        sheet.rows.push_back(std::move(row));
    }
    std::stable_sort(sheet.rows.begin(), sheet.rows.end(),
                     [](const Row& a, const Row& b) { return a.r < b.r; });
    for (size_t i = 1; i < sheet.rows.size(); ++i)
        if (sheet.rows[i].r == sheet.rows[i - 1].r)
            badSheet(part, u"строка записана дважды"_s);

    while (pugi::xml_node k = data.first_child())
        data.remove_child(k);
    data.append_child(pugi::node_pcdata).set_value(std::string(kMarker).c_str());
    for (pugi::xml_attribute a = data.first_attribute(); a;) {
        pugi::xml_attribute next = a.next_attribute();
        data.remove_attribute(a);
        a = next;
    }
    sheet.refreshColumnStyles();
    if (sheet.hasFormulas)
        book.hasFormulas = true;
}

} // namespace rt::xlsx::detail
