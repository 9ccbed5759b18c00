// A copy of a template keeps everything that is not written.

#include "ZipTestUtil.h"

#include "runtime/core/Error.h"
#include "runtime/xlsx/Workbook.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sstream>

using namespace Qt::Literals::StringLiterals;
using rt::xlsx::CellType;
using rt::xlsx::Workbook;

namespace {

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override { xlsxtest::writeZip(templatePath(), xlsxtest::templateParts()); }
    QString templatePath() const { return dir_.filePath(u"list.xlsx"_s); }
    QString outPath() const { return dir_.filePath(u"out.xlsx"_s); }
    std::map<std::string, std::string> saved(const Workbook& book)
    {
        book.save(outPath());
        return xlsxtest::readZip(outPath());
    }
    QTemporaryDir dir_;
};

std::string nodeXml(const pugi::xml_document& doc, const char* xpath)
{
    std::ostringstream os;
    doc.select_node(xpath).node().print(os, "", pugi::format_raw);
    return os.str();
}

TEST_F(TemplateTest, UntouchedFormattingAndContentSurvive)
{
    const QByteArray before = [&] {
        QFile f(templatePath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    Workbook book = Workbook::open(templatePath());
    ASSERT_EQ(book.sheetCount(), 2);
    auto& s = book.sheet(0);
    s.setText(5, 2, u"новая строка"_s);
    s.setInteger(3, 2, 99);        // over a bordered number
    s.setText(2, 2, u"в рамке"_s); // into a styled empty cell
    const auto parts = saved(book);

    QFile again(templatePath());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before) << "the template file is only read";

    pugi::xml_document sheet, styles, types, rels, workbook;
    xlsxtest::parsePart(sheet, parts, "xl/worksheets/sheet1.xml");
    xlsxtest::parsePart(styles, parts, "xl/styles.xml");
    xlsxtest::parsePart(types, parts, "[Content_Types].xml");
    xlsxtest::parsePart(rels, parts, "xl/_rels/workbook.xml.rels");
    xlsxtest::parsePart(workbook, parts, "xl/workbook.xml");

    EXPECT_EQ(nodeXml(sheet, "//mergeCells"),
              R"(<mergeCells count="1"><mergeCell ref="A1:D1"/></mergeCells>)");
    EXPECT_EQ(nodeXml(sheet, "//cols"),
              R"(<cols><col min="1" max="4" width="20.7109375" customWidth="1"/></cols>)");
    EXPECT_EQ(nodeXml(sheet, "//pageMargins"),
              R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)");
    EXPECT_STREQ(sheet.select_node("//row[@r='1']").node().attribute("ht").value(), "30");
    EXPECT_STREQ(sheet.select_node("//c[@r='B3']").node().attribute("s").value(), "1");
    EXPECT_STREQ(sheet.select_node("//c[@r='B2']").node().attribute("s").value(), "1");
    EXPECT_STREQ(sheet.select_node("//c[@r='A1']").node().attribute("s").value(), "2");
    EXPECT_STREQ(sheet.select_node("//dimension").node().attribute("ref").value(), "A1:D5");
    // Styles: the template's xfs, fonts, fills and borders are still there, in place.
    EXPECT_EQ(
        nodeXml(styles, "//cellXfs/xf[2]"),
        R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1"><alignment horizontal="center"/></xf>)");
    EXPECT_EQ(nodeXml(styles, "//borders/border[2]/left"), R"(<left style="thin"/>)");
    EXPECT_EQ(nodeXml(styles, "//fills/fill[3]/patternFill/fgColor"), R"(<fgColor rgb="FFFFFF00"/>)");

    // The template's content type became a workbook's; the calculation chain is gone and formulas
    // recalculate.
    EXPECT_STREQ(
        types.select_node("//*[@PartName='/xl/workbook.xml']").node().attribute("ContentType").value(),
        "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
    EXPECT_FALSE(types.select_node("//*[@PartName='/xl/calcChain.xml']"));
    EXPECT_FALSE(rels.select_node("//*[contains(@Type,'calcChain')]"));
    EXPECT_EQ(parts.count("xl/calcChain.xml"), 0u);
    EXPECT_STREQ(workbook.select_node("//calcPr").node().attribute("fullCalcOnLoad").value(), "1");

    Workbook back = Workbook::open(outPath());
    const auto& b = back.sheet(0);
    EXPECT_EQ(b.cell(1, 1).text, u"Заголовок отчёта"_s);
    EXPECT_TRUE(b.isBold(1, 1));
    EXPECT_EQ(b.cell(2, 1).text, u"Жирная часть"_s);
    EXPECT_EQ(b.cell(2, 3).text, u"  "_s);
    EXPECT_EQ(b.cell(2, 4).number, 45000);
    EXPECT_EQ(b.numberFormat(2, 4), u"d mmmm yyyy"_s);
    EXPECT_EQ(b.cell(3, 2).number, 99);
    EXPECT_EQ(b.cell(3, 3).number, 2.5);
    EXPECT_EQ(b.cell(5, 2).text, u"новая строка"_s);
    EXPECT_EQ(b.cell(2, 2).text, u"в рамке"_s);
    const auto& second = back.sheet(1);
    EXPECT_TRUE(second.cell(1, 1).formula);
    EXPECT_EQ(second.cell(1, 1).type, CellType::Empty) << "the stale result is not kept";
    EXPECT_EQ(second.cell(1, 2).type, CellType::Boolean);
    EXPECT_EQ(second.cell(1, 3).text, u"встроенная"_s);
}

TEST_F(TemplateTest, DatesKeepADateFormatTheCellAlreadyHas)
{
    Workbook book = Workbook::open(templatePath());
    book.sheet(0).setDate(2, 4, QDate(2024, 5, 9));
    book.sheet(0).setDate(3, 3, QDate(2024, 5, 9)); // a bordered number cell gets a date copy of its style
    book.save(outPath());
    Workbook back = Workbook::open(outPath());
    EXPECT_EQ(back.sheet(0).numberFormat(2, 4), u"d mmmm yyyy"_s);
    EXPECT_EQ(back.sheet(0).numberFormat(3, 3), u"dd\\.mm\\.yyyy"_s);
    EXPECT_EQ(back.sheet(0).cell(3, 3).number, QDate(2024, 5, 9).toJulianDay() - 2415019);
    const auto parts = xlsxtest::readZip(outPath());
    pugi::xml_document styles;
    xlsxtest::parsePart(styles, parts, "xl/styles.xml");
    EXPECT_TRUE(styles.select_node("//numFmt[@numFmtId='171']")) << "a new format id above the template's";
}

TEST_F(TemplateTest, OverwritingASharedFormulaMasterKeepsTheGroupsValues)
{
    Workbook book = Workbook::open(templatePath());
    book.sheet(0).setInteger(4, 1, 1);
    const auto parts = saved(book);
    pugi::xml_document sheet;
    xlsxtest::parsePart(sheet, parts, "xl/worksheets/sheet1.xml");
    EXPECT_EQ(nodeXml(sheet, "//c[@r='A4']"), R"(<c r="A4"><v>1</v></c>)");
    EXPECT_EQ(nodeXml(sheet, "//c[@r='B4']"), R"(<c r="B4"><v>5</v></c>)");
}

TEST_F(TemplateTest, RenamingASheetUpdatesDefinedNamesAndFormulas)
{
    Workbook book = Workbook::open(templatePath());
    EXPECT_THROW(book.sheet(0).setName(u"второй"_s), rt::Error) << "unique ignoring case";
    book.sheet(0).setName(u"Итоги 2024"_s);
    const auto parts = saved(book);
    pugi::xml_document workbook, sheet2;
    xlsxtest::parsePart(workbook, parts, "xl/workbook.xml");
    xlsxtest::parsePart(sheet2, parts, "xl/worksheets/sheet2.xml");
    EXPECT_STREQ(workbook.select_node("//definedName[1]").node().child_value(), "'Итоги 2024'!$1:$2");
    EXPECT_STREQ(workbook.select_node("//definedName[2]").node().child_value(), "'Итоги 2024'!$C$3");
    EXPECT_STREQ(sheet2.select_node("//c[@r='A1']/f").node().child_value(),
                 "SUM('Итоги 2024'!B3:C3)+'Итоги 2024'!B3&\"Первый!\"");
    EXPECT_EQ(Workbook::open(outPath()).sheet(0).name(), u"Итоги 2024"_s);
}

TEST_F(TemplateTest, PrefixedNamespacesAndUnorderedRowsAreHandled)
{
    const std::string sheet =
        R"(<?xml version="1.0" encoding="UTF-8"?><x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<x:sheetData><x:row r="3"><x:c r="B3"><x:v>3</x:v></x:c><x:c r="A3"><x:v>1</x:v></x:c></x:row>)"
        R"(<x:row><x:c><x:v>4</x:v></x:c><x:c><x:v>5</x:v></x:c></x:row><x:row r="1"><x:c r="C1"><x:v>2</x:v></x:c></x:row>)"
        R"(</x:sheetData></x:worksheet>)";
    xlsxtest::writeZip(templatePath(),
                       xlsxtest::withPart(xlsxtest::templateParts(), "xl/worksheets/sheet2.xml", sheet));
    Workbook book = Workbook::open(templatePath());
    book.sheet(1).setText(2, 1, u"между"_s);
    book.sheet(1).setColumnWidth(2, 12);
    const auto parts = saved(book);
    pugi::xml_document doc;
    xlsxtest::parsePart(doc, parts, "xl/worksheets/sheet2.xml");
    std::string order;
    for (pugi::xpath_node n : doc.select_nodes("//x:c"))
        order += std::string(n.node().attribute("r").value()) + " ";
    EXPECT_EQ(order, "C1 A2 A3 B3 A4 B4 ");
    EXPECT_TRUE(doc.select_node("/x:worksheet/x:cols/x:col"));
    EXPECT_TRUE(doc.select_node("/x:worksheet/x:dimension"));
    Workbook back = Workbook::open(outPath());
    EXPECT_EQ(back.sheet(1).cell(2, 1).text, u"между"_s);
    EXPECT_EQ(back.sheet(1).cell(4, 2).number, 5);
}

// A long sheet's rows are parsed a piece at a time: markup that looks like a
// row's or the rows' end inside comments, CDATA and attribute values, rows
// past several pieces, and inline texts (as a streamed sheet writes them)
// read as the one document they are.
TEST_F(TemplateTest, ALongSheetReadsAsOneDocumentWhateverItsMarkup)
{
    constexpr unsigned kRows = 30000; // about 3 MB of rows
    std::string sheet =
        R"(<?xml version="1.0" encoding="UTF-8"?><x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<!-- <x:sheetData><x:row r="9"> --><x:sheetPr filterMode="0"/><x:sheetData>)";
    for (unsigned r = 1; r <= kRows; ++r) {
        if (r == 6) {
            sheet += R"(<x:row r="6"/><?pi </x:sheetData>?>)";
            continue;
        }
        const std::string n = std::to_string(r);
        sheet += R"(<x:row r=")" + n + R"(" x:note="a>b</x:row>">)";
        sheet += R"(<x:c r="A)" + n + R"("><x:v>)" + n + R"(</x:v></x:c>)";
        sheet += R"(<x:c r="B)" + n + R"(" t="inlineStr"><x:is><x:t xml:space="preserve"> строка )" + n +
                 R"( &amp; &lt;x:row&gt;</x:t></x:is></x:c>)";
        if (r % 1000 == 0)
            sheet += R"(<!-- </x:row></x:sheetData> -->)";
        if (r % 777 == 0)
            sheet += R"(<x:c r="C)" + n +
                     R"(" t="inlineStr"><x:is><x:t><![CDATA[</x:row></x:sheetData>]]></x:t></x:is></x:c>)";
        if (r % 501 == 0)
            sheet +=
                R"(<x:c r="D)" + n +
                R"(" t="inlineStr"><x:is><x:r><x:t>жир</x:t></x:r><x:r><x:t>ный</x:t></x:r></x:is></x:c>)";
        sheet += "</x:row>";
    }
    sheet +=
        R"(</x:sheetData><x:pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></x:worksheet>)";
    xlsxtest::writeZip(templatePath(),
                       xlsxtest::withPart(xlsxtest::templateParts(), "xl/worksheets/sheet2.xml", sheet));

    for (const bool again : {false, true}) {
        Workbook book = Workbook::open(again ? outPath() : templatePath());
        const rt::xlsx::Worksheet& s = book.sheet(1);
        EXPECT_EQ(s.lastRow(), kRows);
        for (unsigned r : {1u, 5u, 7u, 777u, 1000u, 1001u, 1554u, 10020u, kRows}) {
            SCOPED_TRACE(r);
            EXPECT_EQ(s.cell(r, 1).number, r);
            EXPECT_EQ(s.cell(r, 2).text, u" строка %1 & <x:row>"_s.arg(r));
            EXPECT_EQ(s.cell(r, 3).text, r % 777 == 0 ? u"</x:row></x:sheetData>"_s : QString());
            EXPECT_EQ(s.cell(r, 4).text, r % 501 == 0 ? u"жирный"_s : QString());
        }
        EXPECT_EQ(s.cell(6, 1).type, CellType::Empty);
        if (!again) {
            const auto parts = saved(book);
            pugi::xml_document doc;
            xlsxtest::parsePart(doc, parts, "xl/worksheets/sheet2.xml");
            EXPECT_TRUE(doc.select_node("/x:worksheet/x:sheetPr"));
            EXPECT_TRUE(doc.select_node("/x:worksheet/x:pageMargins"));
            EXPECT_STREQ(doc.select_node("//x:row[@r='3']").node().attribute("x:note").value(),
                         "a>b</x:row>");
        }
    }
}

TEST_F(TemplateTest, ATemplateWithoutStringsGetsThePartWhenTextIsWritten)
{
    auto parts = xlsxtest::withoutPart(xlsxtest::templateParts(), "xl/sharedStrings.xml");
    parts = xlsxtest::withPart(
        parts, "xl/worksheets/sheet1.xml",
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>)");
    for (auto& [name, bytes] : parts) {
        if (name == "xl/_rels/workbook.xml.rels") {
            const size_t at = bytes.find("<Relationship Id=\"rId4\"");
            bytes.erase(at, bytes.find("/>", at) + 2 - at);
        }
    }
    xlsxtest::writeZip(templatePath(), parts);
    Workbook book = Workbook::open(templatePath());
    book.sheet(0).setText(1, 1, u"текст"_s);
    const auto out = saved(book);
    EXPECT_EQ(out.count("xl/sharedStrings.xml"), 1u);
    EXPECT_NE(out.at("[Content_Types].xml").find("/xl/sharedStrings.xml"), std::string::npos);
    EXPECT_NE(out.at("xl/_rels/workbook.xml.rels").find("sharedStrings"), std::string::npos);
    EXPECT_EQ(Workbook::open(outPath()).sheet(0).cell(1, 1).text, u"текст"_s);
}

} // namespace
