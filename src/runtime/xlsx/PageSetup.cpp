// How a worksheet prints: orientation, paper, scaling to the page width, print
// titles (a defined name of the workbook) and the page footer; and the sheet's
// filter range, a defined name too.

#include "runtime/core/Error.h"
#include "runtime/xlsx/Model.h"
#include "runtime/xlsx/SheetInternal.h"
#include "runtime/xlsx/Xml.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace rt::xlsx {

namespace detail {

namespace {

constexpr char kPrintTitles[] = "_xlnm.Print_Titles";
constexpr char kFilterRange[] = "_xlnm._FilterDatabase";
constexpr unsigned kA4 = 9;
constexpr double kPixelsPerInch = 96;

pugi::xml_attribute ensureAttr(pugi::xml_node node, const char* name)
{
    pugi::xml_attribute a = attr(node, name);
    return a ? a : node.append_attribute(name);
}

// The width of a portrait page of the paper, in inches.
double paperWidthInches(unsigned paperSize)
{
    switch (paperSize) {
    case 1: // Letter
    case 5: // Legal
        return 8.5;
    case 8: // A3
        return 11.69;
    case 11: // A5
        return 5.83;
    default: // A4, and what is not known here
        return 8.27;
    }
}

// The pixels a column of the stored width takes on screen at 100 %.
double columnPixels(double storedWidth, int mdw)
{
    return std::trunc((256 * storedWidth + std::trunc(128.0 / mdw)) / 256 * mdw);
}

// The sheet's index in the workbook's list of sheets, as localSheetId counts.
int sheetIndex(const pugi::xml_node& entry)
{
    int index = 0;
    for (pugi::xml_node s = entry.parent().first_child(); s; s = s.next_sibling()) {
        if (s == entry)
            return index;
        if (s.type() == pugi::node_element && localName(s.name()) == "sheet")
            ++index;
    }
    return index;
}

pugi::xml_node builtinNameOf(const pugi::xml_node& definedNames, const char* name, int index)
{
    for (pugi::xml_node n = definedNames.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && std::string_view(attr(n, "name").value()) == name &&
            attr(n, "localSheetId").as_int(-1) == index)
            return n;
    return {};
}

pugi::xml_node printTitlesOf(const pugi::xml_node& definedNames, int index)
{
    return builtinNameOf(definedNames, kPrintTitles, index);
}

// Sets the sheet's own defined name of a built-in kind to the reference
// (after the sheet's quoted name and '!'); an empty one removes it.
void setBuiltinName(WorkbookModel& book, const SheetModel& sheet, const char* kind, const QString& ref,
                    bool hidden)
{
    pugi::xml_node root = book.workbook.document_element();
    const int index = sheetIndex(sheet.entry);
    pugi::xml_node names = child(root, "definedNames");
    if (pugi::xml_node old = builtinNameOf(names, kind, index))
        names.remove_child(old);
    if (ref.isEmpty())
        return;
    if (!names) {
        // After the sheets and what the schema puts between them and the names.
        pugi::xml_node after;
        for (const char* name : {"sheets", "functionGroups", "externalReferences"})
            if (pugi::xml_node n = child(root, name))
                after = n;
        names = root.insert_child_after((prefixOf(root) + "definedNames").c_str(), after);
    }
    pugi::xml_node n = names.append_child((prefixOf(root) + "definedName").c_str());
    n.append_attribute("name").set_value(kind);
    n.append_attribute("localSheetId").set_value(index);
    if (hidden)
        n.append_attribute("hidden").set_value(1);
    const QString name = QString::fromUtf8(sheet.entry.attribute("name").value());
    n.text().set((quotedSheetName(name) + u'!' + ref).toUtf8().constData());
}

void setPrintTitles(WorkbookModel& book, const SheetModel& sheet, unsigned from, unsigned to)
{
    setBuiltinName(book, sheet, kPrintTitles, from == 0 ? QString() : u"$%1:$%2"_s.arg(from).arg(to), false);
}

void setFooter(SheetModel& sheet, const QString& footer)
{
    pugi::xml_node hf = child(sheet.doc.document_element(), "headerFooter");
    if (footer.isEmpty()) {
        if (hf)
            hf.remove_child(child(hf, "oddFooter"));
        return;
    }
    hf = sheet.ensureChild("headerFooter");
    pugi::xml_node odd = child(hf, "oddFooter");
    if (!odd) {
        // The odd-page header, when there is one, comes first.
        const std::string name = prefixOf(hf) + "oddFooter";
        const pugi::xml_node header = child(hf, "oddHeader");
        odd = header ? hf.insert_child_after(name.c_str(), header) : hf.prepend_child(name.c_str());
    }
    odd.text().set(footer.toUtf8().constData());
}

} // namespace

void decideOrientation(SheetModel& sheet, int mdw)
{
    if (!sheet.orientByWidth)
        return;
    const pugi::xml_node root = sheet.doc.document_element();
    unsigned lastColumn = 0;
    for (const Row& row : sheet.rows)
        if (!row.cells.empty())
            lastColumn = std::max<unsigned>(lastColumn, row.cells.back().column);

    const pugi::xml_node format = child(root, "sheetFormatPr");
    double defaultWidth = attrDouble(attr(format, "defaultColWidth"), 0);
    if (defaultWidth <= 0)
        defaultWidth = std::trunc((attrDouble(attr(format, "baseColWidth"), 8) * mdw + 5) / mdw * 256) / 256;
    std::vector<double> widths(lastColumn + 1, defaultWidth);
    for (pugi::xml_node c = child(root, "cols").first_child(); c; c = c.next_sibling()) {
        if (localName(c.name()) != "col")
            continue;
        const unsigned lo = std::max(1u, attr(c, "min").as_uint());
        const unsigned hi = std::min(lastColumn, attr(c, "max").as_uint());
        const double width = attr(c, "hidden").as_bool() ? 0 : attrDouble(attr(c, "width"), defaultWidth);
        for (unsigned k = lo; k <= hi; ++k)
            widths[k] = width;
    }
    double pixels = 0;
    for (unsigned k = 1; k <= lastColumn; ++k)
        pixels += columnPixels(widths[k], mdw);

    pugi::xml_node setup = sheet.ensureChild("pageSetup");
    const pugi::xml_node margins = child(root, "pageMargins");
    const double printable = paperWidthInches(attr(setup, "paperSize").as_uint(kA4)) -
                             attrDouble(attr(margins, "left"), 0.7) - attrDouble(attr(margins, "right"), 0.7);
    ensureAttr(setup, "orientation")
        .set_value(pixels > printable * kPixelsPerInch ? "landscape" : "portrait");
}

} // namespace detail

void Worksheet::setPageSetup(const PageSetup& setup)
{
    if ((setup.titleRowsFrom == 0) != (setup.titleRowsTo == 0) || setup.titleRowsFrom > setup.titleRowsTo)
        throw Error(
            u"Неверные строки заголовка страницы: %1–%2"_s.arg(setup.titleRowsFrom).arg(setup.titleRowsTo));
    if (setup.titleRowsTo > kMaxRows)
        throw Error(u"Неверный номер строки заголовка страницы: %1"_s.arg(setup.titleRowsTo));

    pugi::xml_node page = sheet_->ensureChild("pageSetup");
    if (!detail::attr(page, "paperSize"))
        page.append_attribute("paperSize").set_value(detail::kA4);
    sheet_->orientByWidth = setup.orientation == Orientation::ByWidth;
    if (sheet_->orientByWidth) {
        page.remove_attribute(detail::attr(page, "orientation"));
    } else {
        detail::ensureAttr(page, "orientation")
            .set_value(setup.orientation == Orientation::Landscape ? "landscape" : "portrait");
    }
    pugi::xml_node sheetPr = sheet_->ensureChild("sheetPr");
    pugi::xml_node properties = detail::child(sheetPr, "pageSetUpPr");
    if (!properties) // the last of the sheet properties' children in the schema
        properties = sheetPr.append_child((sheet_->prefix + "pageSetUpPr").c_str());
    detail::ensureAttr(properties, "fitToPage").set_value(setup.fitToWidth ? "1" : "0");
    if (setup.fitToWidth) {
        detail::ensureAttr(page, "fitToWidth").set_value("1");
        detail::ensureAttr(page, "fitToHeight").set_value("0");
    }
    detail::setPrintTitles(*book_, *sheet_, setup.titleRowsFrom, setup.titleRowsTo);
    detail::setFooter(*sheet_, setup.footer);
}

void Worksheet::setAutoFilter(unsigned firstRow, unsigned firstColumn, unsigned lastRow, unsigned lastColumn)
{
    detail::checkCell(firstRow, firstColumn);
    detail::checkCell(lastRow, lastColumn);
    if (lastRow < firstRow || lastColumn < firstColumn)
        throw Error(u"Неверный диапазон фильтра листа %1"_s.arg(name()));
    std::string ref;
    detail::appendColumnName(ref, firstColumn);
    ref += std::to_string(firstRow) + ':';
    detail::appendColumnName(ref, lastColumn);
    ref += std::to_string(lastRow);
    pugi::xml_node filter = sheet_->ensureChild("autoFilter");
    filter.remove_children();
    (detail::attr(filter, "ref") ? detail::attr(filter, "ref") : filter.append_attribute("ref"))
        .set_value(ref.c_str());
    // Programs find the filtered range through the sheet's hidden name.
    std::string absolute = "$";
    detail::appendColumnName(absolute, firstColumn);
    absolute += '$' + std::to_string(firstRow) + ":$";
    detail::appendColumnName(absolute, lastColumn);
    absolute += '$' + std::to_string(lastRow);
    detail::setBuiltinName(*book_, *sheet_, detail::kFilterRange, QString::fromStdString(absolute), true);
}

PageSetup Worksheet::pageSetup() const
{
    PageSetup out;
    const pugi::xml_node root = sheet_->doc.document_element();
    const pugi::xml_node page = detail::child(root, "pageSetup");
    const std::string_view orientation = detail::attr(page, "orientation").value();
    out.orientation = sheet_->orientByWidth        ? Orientation::ByWidth
                      : orientation == "landscape" ? Orientation::Landscape
                                                   : Orientation::Portrait;
    out.fitToWidth =
        detail::attr(detail::child(detail::child(root, "sheetPr"), "pageSetUpPr"), "fitToPage").as_bool() &&
        detail::attr(page, "fitToWidth").as_uint(1) == 1 && detail::attr(page, "fitToHeight").as_uint(1) == 0;
    const pugi::xml_node names = detail::child(book_->workbook.document_element(), "definedNames");
    const QString titles =
        QString::fromUtf8(detail::printTitlesOf(names, detail::sheetIndex(sheet_->entry)).child_value());
    // The rows part of the reference ('Sheet'!$1:$2, possibly after columns).
    static const QRegularExpression rows(u"!\\$?(\\d+):\\$?(\\d+)(?:,|$)"_s);
    if (const QRegularExpressionMatch m = rows.match(titles); m.hasMatch()) {
        out.titleRowsFrom = m.captured(1).toUInt();
        out.titleRowsTo = m.captured(2).toUInt();
    }
    out.footer =
        QString::fromUtf8(detail::child(detail::child(root, "headerFooter"), "oddFooter").child_value());
    return out;
}

} // namespace rt::xlsx
