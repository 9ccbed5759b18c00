// How a worksheet prints: orientation by the width of its columns, scaling to
// the page width, print titles and the footer, in a new workbook and in a
// template's sheet.

#include "ZipTestUtil.h"

#include "runtime/xlsx/Workbook.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using rt::xlsx::Orientation;
using rt::xlsx::PageSetup;
using rt::xlsx::Workbook;

namespace {

std::string childNames(const pugi::xml_node& node)
{
    std::string out;
    for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            out += std::string(out.empty() ? "" : " ") + n.name();
    return out;
}

struct WidthCase {
    const char* name;
    std::vector<double> widths; // a cell is written in the last column given a width
    unsigned lastColumn;
    Orientation expected;
};

[[maybe_unused]] void PrintTo(const WidthCase& c, std::ostream* os)
{
    *os << c.name;
}

class OrientationByWidth : public ::testing::TestWithParam<WidthCase> {};

// A4 with the new sheet's margins of 0.7 inch leaves 6.87 inches, 659 pixels:
// a column N characters wide takes 7 N + 5 pixels in Calibri 11.
TEST_P(OrientationByWidth, IsDecidedWhenSaved)
{
    const WidthCase& c = GetParam();
    QTemporaryDir dir;
    Workbook book = Workbook::blank();
    auto& s = book.sheet(0);
    for (size_t i = 0; i < c.widths.size(); ++i)
        s.setColumnWidth(unsigned(i + 1), c.widths[i]);
    s.setText(2, c.lastColumn, u"x"_s);
    s.setPageSetup({});
    EXPECT_EQ(s.pageSetup().orientation, Orientation::ByWidth);
    book.save(dir.filePath(u"b.xlsx"_s));
    EXPECT_EQ(Workbook::open(dir.filePath(u"b.xlsx"_s)).sheet(0).pageSetup().orientation, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, OrientationByWidth,
    ::testing::Values(WidthCase{"ListExport", {15, 65, 18, 18, 18, 18, 20}, 7, Orientation::Landscape},
                      WidthCase{"ChartExport", {100, 15}, 2, Orientation::Landscape},
                      WidthCase{"TwoColumns", {15, 65}, 2, Orientation::Portrait},
                      WidthCase{"JustFits", {93}, 1, Orientation::Portrait},
                      WidthCase{"JustTooWide", {94}, 1, Orientation::Landscape},
                      // Only the columns up to the last written one are printed.
                      WidthCase{"WideColumnUnused", {15, 65, 200}, 2, Orientation::Portrait},
                      // Eleven columns of the default width (61 to 64 pixels each).
                      WidthCase{"DefaultWidths", {}, 11, Orientation::Landscape},
                      WidthCase{"TenDefaultWidths", {}, 10, Orientation::Portrait}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageSetup, IsReadBackAndReplacedWhenSetAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"b.xlsx"_s);
    Workbook book = Workbook::blank();
    auto& s = book.sheet(0);
    s.setText(1, 1, u"Заголовок"_s);
    PageSetup setup;
    setup.orientation = Orientation::Landscape;
    setup.titleRowsFrom = 1;
    setup.titleRowsTo = 2;
    setup.footer = u"&RСтраница &P из &N"_s;
    s.setPageSetup(setup);
    s.setName(u"Список 'A' 1"_s); // the print titles follow the new name
    book.save(path);

    Workbook again = Workbook::open(path);
    const PageSetup read = again.sheet(0).pageSetup();
    EXPECT_EQ(read.orientation, Orientation::Landscape);
    EXPECT_TRUE(read.fitToWidth);
    EXPECT_EQ(read.titleRowsFrom, 1u);
    EXPECT_EQ(read.titleRowsTo, 2u);
    EXPECT_EQ(read.footer, setup.footer);
    auto parts = xlsxtest::readZip(path);
    pugi::xml_document wb, sheet;
    xlsxtest::parsePart(wb, parts, "xl/workbook.xml");
    xlsxtest::parsePart(sheet, parts, "xl/worksheets/sheet1.xml");
    EXPECT_EQ(std::string(wb.select_node("//definedName").node().child_value()), "'Список ''A'' 1'!$1:$2");
    EXPECT_EQ(childNames(wb.document_element()), "bookViews sheets definedNames");
    EXPECT_EQ(childNames(sheet.document_element()),
              "sheetPr dimension sheetViews sheetFormatPr sheetData pageMargins pageSetup headerFooter");
    const pugi::xml_node page = sheet.select_node("//pageSetup").node();
    EXPECT_STREQ(page.attribute("paperSize").value(), "9");
    EXPECT_STREQ(page.attribute("fitToWidth").value(), "1");
    EXPECT_STREQ(page.attribute("fitToHeight").value(), "0");
    EXPECT_STREQ(sheet.select_node("//sheetPr/pageSetUpPr").node().attribute("fitToPage").value(), "1");

    // Set again without titles or footer, not fitted: nothing of the first remains.
    again.sheet(0).setPageSetup({Orientation::Portrait, false, 0, 0, QString()});
    again.save(path);
    parts = xlsxtest::readZip(path);
    xlsxtest::parsePart(wb, parts, "xl/workbook.xml");
    xlsxtest::parsePart(sheet, parts, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(wb.select_nodes("//definedName").empty());
    EXPECT_TRUE(sheet.select_nodes("//oddFooter").empty());
    const PageSetup plain = Workbook::open(path).sheet(0).pageSetup();
    EXPECT_EQ(plain.orientation, Orientation::Portrait);
    EXPECT_FALSE(plain.fitToWidth);
    EXPECT_EQ(plain.titleRowsFrom, 0u);
}

TEST(PageSetup, TemplateSheetKeepsItsPartsInSchemaOrder)
{
    QTemporaryDir dir;
    const std::string main = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    const QString tpl = dir.filePath(u"t.xlsx"_s);
    xlsxtest::writeZip(
        tpl,
        xlsxtest::withPart(
            xlsxtest::templateParts(), "xl/worksheets/sheet2.xml",
            R"(<?xml version="1.0" encoding="UTF-8"?><worksheet )" + main +
                R"(><sheetPr><tabColor rgb="FFFF0000"/></sheetPr><sheetData>)"
                R"(<row r="1"><c r="A1"><v>1</v></c></row></sheetData>)"
                R"(<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
                R"(<pageSetup paperSize="8" scale="90"/>)"
                R"(<headerFooter><oddHeader>&amp;CШапка</oddHeader></headerFooter>)"
                R"(<rowBreaks count="1" manualBreakCount="1"><brk id="5" max="16383" man="1"/></rowBreaks>)"
                R"(</worksheet>)"));
    Workbook book = Workbook::open(tpl);
    PageSetup setup;
    setup.titleRowsFrom = setup.titleRowsTo = 1;
    setup.footer = u"&P"_s;
    book.sheet(1).setPageSetup(setup);
    const QString out = dir.filePath(u"out.xlsx"_s);
    book.save(out);

    const auto parts = xlsxtest::readZip(out);
    pugi::xml_document wb, sheet;
    xlsxtest::parsePart(wb, parts, "xl/workbook.xml");
    xlsxtest::parsePart(sheet, parts, "xl/worksheets/sheet2.xml");
    EXPECT_EQ(childNames(sheet.document_element()),
              "sheetPr dimension sheetData pageMargins pageSetup headerFooter rowBreaks");
    EXPECT_EQ(childNames(sheet.select_node("//sheetPr").node()), "tabColor pageSetUpPr");
    EXPECT_EQ(childNames(sheet.select_node("//headerFooter").node()), "oddHeader oddFooter");
    const pugi::xml_node page = sheet.select_node("//pageSetup").node();
    EXPECT_STREQ(page.attribute("paperSize").value(), "8") << "the template's paper stays";
    EXPECT_STREQ(page.attribute("scale").value(), "90");
    EXPECT_STREQ(page.attribute("orientation").value(), "portrait");
    // The first sheet's print titles and the other defined name stay; the names come before calcPr.
    EXPECT_EQ(childNames(wb.document_element()), "sheets definedNames calcPr");
    EXPECT_EQ(std::string(wb.select_node("//definedName[@localSheetId='0']").node().child_value()),
              "'Первый'!$1:$2");
    EXPECT_EQ(std::string(wb.select_node("//definedName[@localSheetId='1']").node().child_value()),
              "Второй!$1:$1");
    EXPECT_FALSE(wb.select_nodes("//definedName[@name='Итог']").empty());
    EXPECT_EQ(Workbook::open(out).sheet(0).pageSetup().titleRowsTo, 2u);
}

} // namespace
