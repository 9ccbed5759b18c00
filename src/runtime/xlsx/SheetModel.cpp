// Cell storage of a worksheet: its rows and cells kept sorted, and the elements
// of its DOM in the order the schema requires.

#include "runtime/xlsx/Model.h"
#include "runtime/xlsx/Xml.h"

#include <algorithm>
#include <cmath>

namespace rt::xlsx::detail {

namespace {

// Elements of a worksheet in the order the schema requires.
const char* const kSheetOrder[] = {"sheetPr",
                                   "dimension",
                                   "sheetViews",
                                   "sheetFormatPr",
                                   "cols",
                                   "sheetData",
                                   "sheetCalcPr",
                                   "sheetProtection",
                                   "protectedRanges",
                                   "scenarios",
                                   "autoFilter",
                                   "sortState",
                                   "dataConsolidate",
                                   "customSheetViews",
                                   "mergeCells",
                                   "phoneticPr",
                                   "conditionalFormatting",
                                   "dataValidations",
                                   "hyperlinks",
                                   "printOptions",
                                   "pageMargins",
                                   "pageSetup",
                                   "headerFooter",
                                   "rowBreaks",
                                   "colBreaks",
                                   "customProperties",
                                   "cellWatches",
                                   "ignoredErrors",
                                   "smartTags",
                                   "drawing",
                                   "legacyDrawing",
                                   "legacyDrawingHF",
                                   "drawingHF",
                                   "picture",
                                   "oleObjects",
                                   "controls",
                                   "webPublishItems",
                                   "tableParts",
                                   "extLst"};

int orderOf(std::string_view local)
{
    for (size_t i = 0; i < std::size(kSheetOrder); ++i)
        if (local == kSheetOrder[i])
            return static_cast<int>(i);
    return -1;
}

} // namespace

Row& SheetModel::row(unsigned r)
{
    if (!rows.empty() && rows.back().r == r)
        return rows.back(); // the row being written
    if (rows.empty() || rows.back().r < r) {
        // A sheet written row by row: a new row will likely hold as many cells
        // as the one before, so its cells are allocated once, not grown.
        const size_t expected = rows.empty() ? 0 : rows.back().cells.size();
        rows.push_back(Row{r, 0, false, 0, {}});
        rows.back().cells.reserve(expected);
        return rows.back();
    }
    auto it = std::lower_bound(rows.begin(), rows.end(), r, [](const Row& a, unsigned v) { return a.r < v; });
    if (it != rows.end() && it->r == r)
        return *it;
    return *rows.insert(it, Row{r, 0, false, 0, {}});
}

const Row* SheetModel::findRow(unsigned r) const
{
    auto it = std::lower_bound(rows.begin(), rows.end(), r, [](const Row& a, unsigned v) { return a.r < v; });
    return it != rows.end() && it->r == r ? &*it : nullptr;
}

Cell& SheetModel::cell(Row& row, unsigned column, const Styles&)
{
    auto& cells = row.cells;
    if (cells.empty() || cells.back().column < column) {
        const std::uint32_t style = row.customFormat               ? row.style
                                    : column < columnStyles.size() ? columnStyles[column]
                                                                   : 0;
        Cell c{static_cast<std::uint16_t>(column), Kind::Blank, style, {}};
        c.v.integer = 0;
        cells.push_back(c);
        return cells.back();
    }
    auto it = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const Cell& a, unsigned v) { return a.column < v; });
    if (it != cells.end() && it->column == column)
        return *it;
    const std::uint32_t style = row.customFormat               ? row.style
                                : column < columnStyles.size() ? columnStyles[column]
                                                               : 0;
    Cell c{static_cast<std::uint16_t>(column), Kind::Blank, style, {}};
    c.v.integer = 0;
    return *cells.insert(it, c);
}

const Cell* SheetModel::findCell(unsigned r, unsigned column) const
{
    const Row* row = findRow(r);
    if (!row)
        return nullptr;
    auto it = std::lower_bound(row->cells.begin(), row->cells.end(), column,
                               [](const Cell& a, unsigned v) { return a.column < v; });
    return it != row->cells.end() && it->column == column ? &*it : nullptr;
}

pugi::xml_node SheetModel::ensureChild(const char* local)
{
    pugi::xml_node root = doc.document_element();
    if (pugi::xml_node n = child(root, local))
        return n;
    const int mine = orderOf(local);
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        const int theirs = orderOf(localName(n.name()));
        if (theirs > mine)
            return root.insert_child_before((prefix + local).c_str(), n);
    }
    return root.append_child((prefix + local).c_str());
}

void SheetModel::refreshColumnStyles()
{
    columnStyles.clear();
    const pugi::xml_node cols = child(doc.document_element(), "cols");
    for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling()) {
        if (localName(c.name()) != "col")
            continue;
        const unsigned lo = std::max(1u, attr(c, "min").as_uint());
        const unsigned hi = std::min(kMaxColumns, attr(c, "max").as_uint());
        const std::uint32_t style = attr(c, "style").as_uint();
        if (style == 0 || lo > hi)
            continue;
        if (columnStyles.size() <= hi)
            columnStyles.resize(hi + 1, 0);
        std::fill(columnStyles.begin() + lo, columnStyles.begin() + hi + 1, style);
    }
}

// The <col> element that covers exactly this column, splitting a range when needed.
pugi::xml_node SheetModel::isolateColumn(unsigned column, int mdw)
{
    pugi::xml_node cols = ensureChild("cols");
    pugi::xml_node before;
    for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling()) {
        if (localName(c.name()) != "col")
            continue;
        const unsigned lo = attr(c, "min").as_uint();
        const unsigned hi = attr(c, "max").as_uint();
        if (column < lo) {
            before = c;
            break;
        }
        if (column > hi)
            continue;
        if (lo < column) {
            pugi::xml_node left = cols.insert_copy_before(c, c);
            attr(left, "max").set_value(column - 1);
            attr(c, "min").set_value(column);
        }
        if (column < hi) {
            pugi::xml_node right = cols.insert_copy_after(c, c);
            attr(right, "min").set_value(column + 1);
            attr(c, "max").set_value(column);
        }
        return c;
    }
    pugi::xml_node c = before ? cols.insert_child_before((prefix + "col").c_str(), before)
                              : cols.append_child((prefix + "col").c_str());
    c.append_attribute("min").set_value(column);
    c.append_attribute("max").set_value(column);
    // A new column keeps the sheet's default width.
    const pugi::xml_node format = child(doc.document_element(), "sheetFormatPr");
    double width = attrDouble(attr(format, "defaultColWidth"), 0);
    if (width <= 0) {
        const double base = attrDouble(attr(format, "baseColWidth"), 8);
        width = std::trunc((base * mdw + 5) / mdw * 256) / 256;
    }
    setAttrDouble(c, "width", width);
    return c;
}

} // namespace rt::xlsx::detail
