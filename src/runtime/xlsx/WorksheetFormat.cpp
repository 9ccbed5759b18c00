// The worksheet's formatting: bold, wrapping, number formats and column widths.

#include "runtime/core/Error.h"
#include "runtime/xlsx/Model.h"
#include "runtime/xlsx/SheetInternal.h"
#include "runtime/xlsx/Xml.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace rt::xlsx {

using detail::Cell;
using detail::checkCell;
using detail::checkColumn;

void Worksheet::setBold(unsigned row, unsigned column)
{
    checkCell(row, column);
    Cell& c = sheet_->cell(sheet_->row(row), column, book_->styles);
    c.style = book_->styles.bold(c.style);
}

void Worksheet::setRowBold(unsigned row)
{
    checkCell(row, 1);
    detail::Row& r = sheet_->row(row);
    for (Cell& c : r.cells)
        c.style = book_->styles.bold(c.style);
    r.style = book_->styles.bold(r.customFormat ? r.style : 0);
    r.customFormat = true;
}

void Worksheet::setColumnWidth(unsigned column, double characters)
{
    checkColumn(column);
    if (!(characters >= 0 && characters <= 255))
        throw Error(u"Ширина столбца должна быть от 0 до 255: %1"_s.arg(characters));
    const int mdw = book_->styles.maxDigitWidth();
    pugi::xml_node col = sheet_->isolateColumn(column, mdw);
    // Characters of the default font's digits plus the cell padding, in 1/256 of a character.
    const double stored =
        characters == 0 ? 0 : std::trunc((std::round(characters * mdw) + 5) / mdw * 256) / 256;
    detail::setAttrDouble(col, "width", stored);
    (col.attribute("customWidth") ? col.attribute("customWidth") : col.append_attribute("customWidth"))
        .set_value("1");
    if (characters == 0)
        (col.attribute("hidden") ? col.attribute("hidden") : col.append_attribute("hidden")).set_value("1");
}

void Worksheet::setColumnWrap(unsigned column)
{
    checkColumn(column);
    pugi::xml_node col = sheet_->isolateColumn(column, book_->styles.maxDigitWidth());
    const std::uint32_t style = book_->styles.wrap(detail::attr(col, "style").as_uint());
    (detail::attr(col, "style") ? detail::attr(col, "style") : col.append_attribute("style"))
        .set_value(style);
    for (detail::Row& r : sheet_->rows) {
        auto it = std::lower_bound(r.cells.begin(), r.cells.end(), column,
                                   [](const Cell& a, unsigned v) { return a.column < v; });
        if (it != r.cells.end() && it->column == column)
            it->style = book_->styles.wrap(it->style);
    }
    sheet_->refreshColumnStyles();
}

void Worksheet::setCellWrap(unsigned row, unsigned column)
{
    checkCell(row, column);
    Cell& c = sheet_->cell(sheet_->row(row), column, book_->styles);
    c.style = book_->styles.wrap(c.style);
}

namespace {

std::uint32_t effectiveStyle(const detail::SheetModel& sheet, unsigned row, unsigned column)
{
    if (const Cell* c = sheet.findCell(row, column))
        return c->style;
    if (const detail::Row* r = sheet.findRow(row); r && r->customFormat)
        return r->style;
    return column < sheet.columnStyles.size() ? sheet.columnStyles[column] : 0;
}

} // namespace

bool Worksheet::isBold(unsigned row, unsigned column) const
{
    checkCell(row, column);
    return book_->styles.isBold(effectiveStyle(*sheet_, row, column));
}

bool Worksheet::isWrapped(unsigned row, unsigned column) const
{
    checkCell(row, column);
    return book_->styles.isWrapped(effectiveStyle(*sheet_, row, column));
}

QString Worksheet::numberFormat(unsigned row, unsigned column) const
{
    checkCell(row, column);
    return book_->styles.formatCode(effectiveStyle(*sheet_, row, column));
}

std::optional<double> Worksheet::columnWidth(unsigned column) const
{
    checkColumn(column);
    const pugi::xml_node cols = detail::child(sheet_->doc.document_element(), "cols");
    for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling()) {
        if (detail::localName(c.name()) == "col" && detail::attr(c, "min").as_uint() <= column &&
            column <= detail::attr(c, "max").as_uint() && detail::attr(c, "width"))
            return detail::attrDouble(detail::attr(c, "width"), 0);
    }
    return std::nullopt;
}

} // namespace rt::xlsx
