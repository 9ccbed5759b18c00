// The worksheet's name and its cell values: renaming, typed writes, clearing and
// reading a cell back.

#include "runtime/core/Error.h"
#include "runtime/xlsx/Model.h"
#include "runtime/xlsx/SheetInternal.h"
#include "runtime/xlsx/Xml.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace rt::xlsx::detail {

void checkCell(unsigned row, unsigned column)
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw Error(u"Неверный адрес ячейки (%1, %2)"_s.arg(row).arg(column));
}

void checkColumn(unsigned column)
{
    if (column < 1 || column > kMaxColumns)
        throw Error(u"Неверный номер столбца %1"_s.arg(column));
}

} // namespace rt::xlsx::detail

namespace rt::xlsx {

using detail::Cell;
using detail::Kind;

using detail::checkCell;

namespace {

// Before a cell takes a new value: a shared formula whose master is
// overwritten leaves its other cells with their last values.
void dropValue(detail::SheetModel& sheet, Cell& cell)
{
    if (cell.kind != Kind::Raw)
        return;
    const detail::RawCell& raw = sheet.raws[cell.v.index];
    if (raw.sharedMaster) {
        const int group = raw.sharedIndex;
        for (detail::RawCell& other : sheet.raws) {
            if (other.sharedIndex == group) {
                other.formula.clear();
                other.sharedIndex = -1;
                other.sharedMaster = false;
            }
        }
    }
}

} // namespace

QString Worksheet::name() const
{
    return QString::fromUtf8(sheet_->entry.attribute("name").value());
}

void detail::checkSheetName(const QString& name)
{
    if (name.isEmpty() || name.size() > 31)
        throw Error(u"Имя листа должно содержать от 1 до 31 символа: «%1»"_s.arg(name));
    for (QChar c : name) {
        if (QStringView(u":\\/?*[]").contains(c) || c.unicode() < 0x20 || c.unicode() == 0xFFFE ||
            c.unicode() == 0xFFFF)
            throw Error(u"Имя листа не может содержать символы : \\ / ? * [ ]: «%1»"_s.arg(name));
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        throw Error(u"Имя листа не может начинаться или заканчиваться апострофом: «%1»"_s.arg(name));
}

void Worksheet::setName(const QString& name)
{
    detail::checkSheetName(name);
    const QString old = this->name();
    const pugi::xml_node sheets = sheet_->entry.parent();
    for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling()) {
        if (s == sheet_->entry || s.type() != pugi::node_element)
            continue;
        if (QString::fromUtf8(s.attribute("name").value()).toCaseFolded() == name.toCaseFolded())
            throw Error(u"Лист с именем «%1» уже есть в книге"_s.arg(name));
    }
    if (old == name)
        return;
    sheet_->entry.attribute("name").set_value(name.toUtf8().constData());

    auto renameText = [&](pugi::xml_node n) {
        const QString before = QString::fromUtf8(n.child_value());
        const QString after = detail::renameSheetInFormula(before, old, name);
        if (after != before)
            n.text().set(after.toUtf8().constData());
    };
    const pugi::xml_node definedNames = detail::child(book_->workbook.document_element(), "definedNames");
    for (pugi::xml_node n = definedNames.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            renameText(n);
    for (auto& other : book_->sheets) {
        for (detail::RawCell& raw : other->raws) {
            if (raw.formula.empty())
                continue;
            pugi::xml_document f;
            f.load_buffer(raw.formula.data(), raw.formula.size(),
                          pugi::parse_default | pugi::parse_ws_pcdata_single);
            renameText(f.first_child());
            raw.formula = detail::serializeChildren(f);
        }
        // Formulas of conditional formats and data validations.
        for (pugi::xpath_node x : other->doc.select_nodes(
                 "//*[local-name()='formula' or local-name()='formula1' or local-name()='formula2']"))
            renameText(x.node());
    }
}

void Worksheet::setText(unsigned row, unsigned column, QStringView text)
{
    checkCell(row, column);
    if (text.size() > kMaxTextLength) {
        qsizetype n = kMaxTextLength;
        if (text[n - 1].isHighSurrogate())
            --n;
        text = text.left(n);
        ++book_->truncated;
    }
    thread_local std::vector<char> utf8; // kept: a long sheet does not allocate per cell
    if (utf8.size() < static_cast<size_t>(text.size()) * 3)
        utf8.resize(static_cast<size_t>(text.size()) * 3);
    putText(row, column, std::string_view(utf8.data(), detail::writeUtf8(utf8.data(), text)));
}

void Worksheet::putText(unsigned row, unsigned column, std::string_view utf8)
{
    Cell& c = sheet_->cell(sheet_->row(row), column, book_->styles);
    dropValue(*sheet_, c);
    if (sheet_->streaming) {
        c.kind = Kind::Inline;
        c.v.index = sheet_->inlines.add(utf8);
        return;
    }
    const std::uint32_t idx = book_->strings.add(utf8);
    c.kind = Kind::Shared;
    c.v.index = idx;
}

void Worksheet::setTextUtf8(unsigned row, unsigned column, std::string_view utf8)
{
    const QByteArrayView bytes(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // No more UTF-16 units than bytes: such a text is never cut.
    if (bytes.size() > kMaxTextLength || !detail::isValidUtf8(utf8)) {
        setText(row, column, QString::fromUtf8(bytes));
        return;
    }
    checkCell(row, column);
    putText(row, column, utf8);
}

void Worksheet::streamRows(unsigned first, unsigned last, unsigned lastColumn,
                           std::function<void(unsigned)> fill)
{
    checkCell(first, lastColumn);
    checkCell(last, lastColumn);
    if (first > last || (!sheet_->rows.empty() && sheet_->rows.back().r >= first) || sheet_->fill)
        throw Error(u"Строки листа %1 не могут заполняться при записи"_s.arg(name()));
    sheet_->fill = std::move(fill);
    sheet_->fillFirst = first;
    sheet_->fillLast = last;
    sheet_->fillLastColumn = lastColumn;
}

void Worksheet::setNumber(unsigned row, unsigned column, double value)
{
    checkCell(row, column);
    if (!std::isfinite(value)) {
        clear(row, column);
        return;
    }
    Cell& c = sheet_->cell(sheet_->row(row), column, book_->styles);
    dropValue(*sheet_, c);
    c.kind = Kind::Number;
    c.v.number = value;
}

void Worksheet::setInteger(unsigned row, unsigned column, long long value)
{
    checkCell(row, column);
    Cell& c = sheet_->cell(sheet_->row(row), column, book_->styles);
    dropValue(*sheet_, c);
    c.kind = Kind::Integer;
    c.v.integer = value;
}

void Worksheet::setDate(unsigned row, unsigned column, QDate date)
{
    checkCell(row, column);
    if (!date.isValid()) {
        clear(row, column);
        return;
    }
    // Serial days since 1899-12-30; the 1900 system counts a 29 February 1900
    // that never was, so only dates from 1 March 1900 have their true serial.
    long long serial = date.toJulianDay() - 2415019;
    if (book_->date1904)
        serial -= 1462;
    if (date < QDate(1900, 3, 1) || date > QDate(9999, 12, 31) || serial < 0) {
        setText(row, column, date.toString(u"dd.MM.yyyy"_s));
        return;
    }
    Cell& c = sheet_->cell(sheet_->row(row), column, book_->styles);
    dropValue(*sheet_, c);
    c.kind = Kind::Integer;
    c.v.integer = serial;
    c.style = book_->styles.date(c.style);
}

void Worksheet::clear(unsigned row, unsigned column)
{
    checkCell(row, column);
    detail::Row& r = sheet_->row(row);
    auto it = std::lower_bound(r.cells.begin(), r.cells.end(), column,
                               [](const Cell& a, unsigned v) { return a.column < v; });
    if (it == r.cells.end() || it->column != column)
        return;
    dropValue(*sheet_, *it);
    if (it->style == 0) {
        r.cells.erase(it);
    } else {
        it->kind = Kind::Blank;
        it->v.integer = 0;
    }
}

CellValue Worksheet::cell(unsigned row, unsigned column) const
{
    checkCell(row, column);
    CellValue out;
    const Cell* c = sheet_->findCell(row, column);
    if (!c)
        return out;
    switch (c->kind) {
    case Kind::Blank:
        break;
    case Kind::Shared:
        out.type = CellType::Text;
        out.text = book_->strings.text(c->v.index);
        break;
    case Kind::Inline: {
        out.type = CellType::Text;
        const std::string_view text = sheet_->inlines[c->v.index];
        out.text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        break;
    }
    case Kind::Number:
        out.type = CellType::Number;
        out.number = c->v.number;
        break;
    case Kind::Integer:
        out.type = CellType::Number;
        out.number = static_cast<double>(c->v.integer);
        break;
    case Kind::Raw: {
        const detail::RawCell& raw = sheet_->raws[c->v.index];
        out.formula = !raw.formula.empty();
        pugi::xml_document body;
        const std::string wrapped = "<c>" + raw.value + raw.body + "</c>";
        body.load_buffer(wrapped.data(), wrapped.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
        const pugi::xml_node root = body.first_child();
        const std::string value = detail::child(root, "v").child_value();
        if (raw.type == "b") {
            out.type = CellType::Boolean;
            out.number = value == "1" ? 1 : 0;
        } else if (raw.type == "e") {
            out.type = CellType::Error;
            out.text = QString::fromStdString(value);
        } else if (raw.type == "inlineStr") {
            out.type = CellType::Text;
            std::string text;
            for (pugi::xml_node n : detail::child(root, "is").children()) {
                if (detail::localName(n.name()) == "t")
                    text += n.child_value();
                else if (detail::localName(n.name()) == "r")
                    text += detail::child(n, "t").child_value();
            }
            out.text = QString::fromStdString(detail::decodeEscapes(text));
        } else if (raw.type == "str") {
            out.type = CellType::Other;
            out.text = QString::fromStdString(detail::decodeEscapes(value));
        } else if (raw.type == "s") {
            out.type = CellType::Text;
            const unsigned long long idx = std::strtoull(value.c_str(), nullptr, 10);
            if (idx < book_->strings.size())
                out.text = book_->strings.text(static_cast<std::uint32_t>(idx));
        } else if (!value.empty()) {
            out.type = CellType::Number;
            detail::parseDouble(value, out.number);
        }
        break;
    }
    }
    return out;
}

unsigned Worksheet::lastRow() const
{
    for (auto it = sheet_->rows.rbegin(); it != sheet_->rows.rend(); ++it)
        if (!it->cells.empty())
            return it->r;
    return 0;
}

} // namespace rt::xlsx
