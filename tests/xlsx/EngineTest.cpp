// The workbook engine on a blank workbook: what is written is read back, both
// through the engine's own reader and as the stored XML.

#include "ZipTestUtil.h"

#include "runtime/core/Error.h"
#include "runtime/xlsx/Workbook.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using rt::xlsx::CellType;
using rt::xlsx::Workbook;

namespace {

class EngineTest : public ::testing::Test {
protected:
    QString path(const QString& name = u"book.xlsx"_s) const { return dir_.filePath(name); }
    Workbook saveAndOpen(const Workbook& book)
    {
        book.save(path());
        return Workbook::open(path());
    }
    QTemporaryDir dir_;
};

std::string cellXml(const std::map<std::string, std::string>& parts, const char* ref)
{
    pugi::xml_document doc;
    xlsxtest::parsePart(doc, parts, "xl/worksheets/sheet1.xml");
    const pugi::xpath_node n =
        doc.select_node((u"//c[@r='"_s + QString::fromLatin1(ref) + u"']"_s).toUtf8().constData());
    std::ostringstream os;
    n.node().print(os, "", pugi::format_raw);
    return os.str();
}

TEST_F(EngineTest, BlankWorkbookHasExactlyOneSheet)
{
    Workbook book = Workbook::blank();
    ASSERT_EQ(book.sheetCount(), 1);
    EXPECT_EQ(book.sheet(0).name(), u"Лист1"_s);
    EXPECT_THROW(book.sheet(1), rt::Error);
    Workbook back = saveAndOpen(book);
    EXPECT_EQ(back.sheetCount(), 1);
    EXPECT_EQ(back.sheet(0).lastRow(), 0u);
}

struct TextCase {
    const char* label;
    QString text;
    const char* stored; // the <t> element as written
};

TEST_F(EngineTest, TextsRoundTripThroughSharedStrings)
{
    const TextCase cases[] = {
        {"cyrillic", u"Организация «Ромашка»"_s, "<t>Организация «Ромашка»</t>"},
        {"markup", u"a<b & c>d"_s, "<t>a&lt;b &amp; c&gt;d</t>"},
        {"blanks kept", u"  отступ "_s, "<t xml:space=\"preserve\">  отступ </t>"},
        {"control chars", u"a\u0001b\u001Fc\rd"_s, "<t>a_x0001_b_x001F_c_x000D_d</t>"},
        {"tab and newline stay", u"a\tb\nc"_s, "<t>a\tb\nc</t>"},
        {"literal escape protected", u"_x0041_"_s, "<t>_x005F_x0041_</t>"},
        {"non-characters", u"x\uFFFEy\uFFFF"_s, "<t>x_xFFFE_y_xFFFF_</t>"},
        {"empty text is a text", QString(), "<t></t>"},
    };
    Workbook book = Workbook::blank();
    unsigned row = 1;
    for (const TextCase& c : cases)
        book.sheet(0).setText(row++, 1, c.text);
    book.sheet(0).setText(row, 1, cases[0].text); // shared, not stored twice
    Workbook back = saveAndOpen(book);

    const auto parts = xlsxtest::readZip(path());
    pugi::xml_document sst;
    xlsxtest::parsePart(sst, parts, "xl/sharedStrings.xml");
    EXPECT_EQ(std::distance(sst.child("sst").children("si").begin(), sst.child("sst").children("si").end()),
              static_cast<long>(std::size(cases)));
    row = 1;
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.label);
        const auto v = back.sheet(0).cell(row, 1);
        EXPECT_EQ(v.type, CellType::Text);
        EXPECT_EQ(v.text, c.text);
        EXPECT_NE(parts.at("xl/sharedStrings.xml").find(c.stored), std::string::npos) << c.stored;
        EXPECT_NE(cellXml(parts, ("A" + std::to_string(row)).c_str()).find("t=\"s\""), std::string::npos);
        ++row;
    }
    EXPECT_EQ(back.sheet(0).cell(row, 1).text, cases[0].text);
}

// Many texts, long ones among them, each written twice: every text is stored
// once and every cell reads back its own text (the texts share large blocks
// and a table that grows as they come).
TEST_F(EngineTest, ManyTextsAreStoredOnceEachAndReadBack)
{
    QStringList texts;
    for (int i = 0; i < 5000; ++i) {
        QString t = u"Организация %1"_s.arg(i);
        if (i % 997 == 0)
            t += QString(i % 2 ? 32000 : 30000, u'ж'); // past a quarter of a block in UTF-8
        texts << t.left(rt::xlsx::kMaxTextLength);
    }
    Workbook book = Workbook::blank();
    for (int i = 0; i < texts.size(); ++i) {
        book.sheet(0).setText(unsigned(i + 1), 1, texts[i]);
        book.sheet(0).setText(unsigned(texts.size() - i), 2, texts[i]);
    }
    // A lone surrogate cannot be stored: it is written as a question mark.
    book.sheet(0).setText(1, 3, u"a"_s + QChar(0xD800) + u"b"_s + QChar(0xDC00));
    Workbook back = saveAndOpen(book);

    const auto parts = xlsxtest::readZip(path());
    pugi::xml_document sst;
    xlsxtest::parsePart(sst, parts, "xl/sharedStrings.xml");
    EXPECT_EQ(std::distance(sst.child("sst").children("si").begin(), sst.child("sst").children("si").end()),
              texts.size() + 1);
    for (int i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(back.sheet(0).cell(unsigned(i + 1), 1).text, texts[i]) << i;
        ASSERT_EQ(back.sheet(0).cell(unsigned(texts.size() - i), 2).text, texts[i]) << i;
    }
    EXPECT_EQ(back.sheet(0).cell(1, 3).text, u"a?b?"_s);
}

TEST_F(EngineTest, NumbersAndDatesAreStoredExactly)
{
    struct NumberCase {
        const char* ref;
        unsigned column;
        std::function<void(rt::xlsx::Worksheet&)> write;
        const char* value; // the stored <v>, "" for no cell
        double number;
    };
    const NumberCase cases[] = {
        {"A1", 1, [](auto& s) { s.setInteger(1, 1, 42); }, "42", 42},
        {"B1", 2, [](auto& s) { s.setInteger(1, 2, -2147483648LL); }, "-2147483648", -2147483648.0},
        {"C1", 3, [](auto& s) { s.setNumber(1, 3, 0.5); }, "0.5", 0.5},
        {"D1", 4, [](auto& s) { s.setNumber(1, 4, 0.1 + 0.2); }, "0.30000000000000004", 0.1 + 0.2},
        {"E1", 5, [](auto& s) { s.setNumber(1, 5, 1e21); }, "1e+21", 1e21},
        {"F1", 6, [](auto& s) { s.setNumber(1, 6, std::nan("")); }, "", 0},
        {"G1", 7, [](auto& s) { s.setDate(1, 7, QDate(2023, 3, 15)); }, "45000", 45000},
        {"H1", 8, [](auto& s) { s.setDate(1, 8, QDate(1900, 3, 1)); }, "61", 61},
        {"I1", 9, [](auto& s) { s.setDate(1, 9, QDate()); }, "", 0},
    };
    Workbook book = Workbook::blank();
    for (const NumberCase& c : cases)
        c.write(book.sheet(0));
    Workbook back = saveAndOpen(book);
    const auto parts = xlsxtest::readZip(path());
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.ref);
        const auto v = back.sheet(0).cell(1, c.column);
        if (*c.value == 0) {
            EXPECT_EQ(v.type, CellType::Empty);
            EXPECT_EQ(cellXml(parts, c.ref), "");
            continue;
        }
        EXPECT_EQ(v.type, CellType::Number);
        EXPECT_EQ(v.number, c.number);
        EXPECT_NE(cellXml(parts, c.ref).find(std::string("<v>") + c.value + "</v>"), std::string::npos)
            << cellXml(parts, c.ref);
    }
    EXPECT_EQ(back.sheet(0).numberFormat(1, 7), u"dd\\.mm\\.yyyy"_s);
    EXPECT_EQ(back.sheet(0).numberFormat(1, 1), u"General"_s);
}

TEST_F(EngineTest, DatesBeforeMarch1900BecomeText)
{
    Workbook book = Workbook::blank();
    book.sheet(0).setDate(1, 1, QDate(1900, 2, 28));
    book.sheet(0).setDate(1, 2, QDate(1812, 9, 7));
    Workbook back = saveAndOpen(book);
    EXPECT_EQ(back.sheet(0).cell(1, 1).text, u"28.02.1900"_s);
    EXPECT_EQ(back.sheet(0).cell(1, 2).text, u"07.09.1812"_s);
}

TEST_F(EngineTest, OverwritingAndClearingACell)
{
    Workbook book = Workbook::blank();
    auto& s = book.sheet(0);
    s.setText(1, 1, u"старое"_s);
    s.setInteger(1, 1, 5);
    s.setBold(2, 1);
    s.setText(2, 1, u"жирный"_s);
    s.clear(2, 1);
    s.setNumber(3, 1, 1.5);
    s.clear(3, 1);
    s.clear(4, 1); // nothing there
    Workbook back = saveAndOpen(book);
    EXPECT_EQ(back.sheet(0).cell(1, 1).type, CellType::Number);
    EXPECT_EQ(back.sheet(0).cell(2, 1).type, CellType::Empty);
    EXPECT_TRUE(back.sheet(0).isBold(2, 1)) << "clearing keeps the formatting";
    const auto parts = xlsxtest::readZip(path());
    EXPECT_EQ(cellXml(parts, "A3"), "");
    EXPECT_EQ(cellXml(parts, "A4"), "");
}

TEST_F(EngineTest, FormattingRoundTrips)
{
    Workbook book = Workbook::blank();
    auto& s = book.sheet(0);
    s.setName(u"Список организаций"_s);
    s.setColumnWidth(1, 10);
    s.setColumnWidth(2, 65);
    s.setColumnWidth(3, 18);
    s.setColumnWrap(2);
    s.setRowBold(1);
    s.setText(1, 1, u"Код"_s); // written after the row was made bold
    s.setText(1, 2, u"Наименование"_s);
    s.setDate(2, 1, QDate(2020, 1, 2));
    s.setBold(2, 1); // bold keeps the date format
    s.setText(2, 2, u"длинный текст"_s);
    s.setText(2, 3, u"обычный"_s);
    s.setText(5, 1, u"ниже"_s);
    s.setCellWrap(5, 1);

    Workbook back = saveAndOpen(book);
    const auto& b = back.sheet(0);
    EXPECT_EQ(b.name(), u"Список организаций"_s);
    EXPECT_EQ(b.columnWidth(1), 10.7109375);
    EXPECT_EQ(b.columnWidth(2), 65.7109375);
    EXPECT_EQ(b.columnWidth(3), 18.7109375);
    EXPECT_EQ(b.columnWidth(4), std::nullopt);
    EXPECT_TRUE(b.isBold(1, 1));
    EXPECT_TRUE(b.isBold(1, 2));
    EXPECT_TRUE(b.isBold(1, 9)) << "the row's own style is bold";
    EXPECT_TRUE(b.isBold(2, 1));
    EXPECT_EQ(b.numberFormat(2, 1), u"dd\\.mm\\.yyyy"_s);
    EXPECT_FALSE(b.isBold(2, 2));
    EXPECT_TRUE(b.isWrapped(2, 2));
    EXPECT_TRUE(b.isWrapped(7, 2)) << "the column's style wraps";
    EXPECT_FALSE(b.isWrapped(2, 3));
    EXPECT_TRUE(b.isWrapped(5, 1));
    EXPECT_FALSE(b.isBold(5, 1));

    const auto parts = xlsxtest::readZip(path());
    pugi::xml_document sheet;
    xlsxtest::parsePart(sheet, parts, "xl/worksheets/sheet1.xml");
    const pugi::xml_node root = sheet.child("worksheet");
    EXPECT_STREQ(root.child("dimension").attribute("ref").value(), "A1:C5");
    EXPECT_STREQ(root.child("cols").first_child().attribute("customWidth").value(), "1");
    EXPECT_STREQ(root.child("sheetData").child("row").attribute("customFormat").value(), "1");
    // Element order: cols before sheetData.
    EXPECT_EQ(root.child("cols").next_sibling(), root.child("sheetData"));
}

TEST_F(EngineTest, ExistingCellsOfAWrappedColumnWrapAndRangesSplit)
{
    Workbook book = Workbook::blank();
    auto& s = book.sheet(0);
    s.setText(3, 2, u"до"_s);
    s.setBold(3, 2);
    s.setColumnWidth(2, 30);
    s.setColumnWrap(2);
    s.setColumnWidth(1, 5);
    s.setColumnWidth(3, 7);
    Workbook back = saveAndOpen(book);
    EXPECT_TRUE(back.sheet(0).isWrapped(3, 2));
    EXPECT_TRUE(back.sheet(0).isBold(3, 2));
    EXPECT_EQ(back.sheet(0).columnWidth(2), 30.7109375);
    EXPECT_EQ(back.sheet(0).columnWidth(1), 5.7109375);
    EXPECT_EQ(back.sheet(0).columnWidth(3), 7.7109375);
}

// A row that holds wrapped text gets the height its longest text needs (not
// marked custom, so a program that fits rows still does); other rows keep the default.
TEST_F(EngineTest, RowsWithWrappedTextGetTheHeightTheirTextNeeds)
{
    Workbook book = Workbook::blank();
    auto& s = book.sheet(0);
    s.setColumnWidth(1, 12);
    s.setColumnWidth(2, 12);
    s.setColumnWrap(2);
    const QString longText = u"слово слово слово слово слово слово"_s; // two words a line
    s.setText(1, 1, longText);                                         // not wrapped: one line
    s.setText(2, 2, u"короткий"_s);
    s.setText(3, 2, longText);
    s.setText(4, 2, u"один\nдва\nтри"_s);
    s.setText(5, 2, longText + u' ' + longText);
    book.save(path());
    pugi::xml_document doc;
    xlsxtest::parsePart(doc, xlsxtest::readZip(path()), "xl/worksheets/sheet1.xml");
    auto height = [&](int r) {
        const pugi::xml_node row = doc.select_node((u"//row[@r='%1']"_s.arg(r)).toUtf8().constData()).node();
        EXPECT_FALSE(row.attribute("customHeight")) << r;
        return row.attribute("ht").as_double();
    };
    EXPECT_EQ(height(1), 0) << "text that does not wrap keeps the default height";
    EXPECT_EQ(height(2), 0) << "one line keeps the default height";
    const double three = height(3);
    EXPECT_GT(three, 30);
    EXPECT_LT(three, 60);
    EXPECT_NEAR(height(4), three, 0.5) << "three lines from line breaks";
    EXPECT_GT(height(5), 1.7 * three);

    // A template's own row height stays as it is.
    const QString tpl = path(u"tpl.xlsx"_s);
    xlsxtest::writeZip(tpl, xlsxtest::templateParts());
    Workbook filled = Workbook::open(tpl);
    filled.sheet(0).setCellWrap(1, 1);
    filled.sheet(0).setText(1, 1, longText + longText + longText);
    filled.save(path());
    xlsxtest::parsePart(doc, xlsxtest::readZip(path()), "xl/worksheets/sheet1.xml");
    const pugi::xml_node first = doc.select_node("//*[local-name()='row'][@r='1']").node();
    EXPECT_STREQ(first.attribute("ht").value(), "30");
    EXPECT_STREQ(first.attribute("customHeight").value(), "1");

    // A height the template's program only noted (not custom) gives way to the text's.
    auto parts = xlsxtest::templateParts();
    for (auto& [name, bytes] : parts)
        if (name == "xl/worksheets/sheet1.xml")
            bytes.replace(bytes.find(R"(<row r="3">)"), 11, R"(<row r="3" ht="12.8" customHeight="false">)");
    xlsxtest::writeZip(tpl, parts);
    Workbook noted = Workbook::open(tpl);
    noted.sheet(0).setCellWrap(3, 1);
    noted.sheet(0).setText(3, 1, longText + longText + longText);
    noted.save(path());
    const std::string sheet = xlsxtest::readZip(path()).at("xl/worksheets/sheet1.xml");
    const size_t at = sheet.find(R"(r="3")");
    const std::string row3 = sheet.substr(at, sheet.find('>', at) - at);
    EXPECT_EQ(row3.find("ht=\"12.8\""), std::string::npos) << row3;
    EXPECT_EQ(row3.find(" ht="), row3.rfind(" ht=")) << "one height: " << row3;
    xlsxtest::parsePart(doc, xlsxtest::readZip(path()), "xl/worksheets/sheet1.xml");
    EXPECT_GT(doc.select_node("//*[local-name()='row'][@r='3']").node().attribute("ht").as_double(), 30);
}

TEST_F(EngineTest, StylesAreReusedNotMultiplied)
{
    Workbook book = Workbook::blank();
    for (unsigned r = 1; r <= 500; ++r) {
        book.sheet(0).setDate(r, 1, QDate(2000, 1, 1).addDays(r));
        book.sheet(0).setBold(r, 1);
        book.sheet(0).setBold(r, 2);
    }
    book.save(path());
    pugi::xml_document styles;
    xlsxtest::parsePart(styles, xlsxtest::readZip(path()), "xl/styles.xml");
    const pugi::xml_node xfs = styles.child("styleSheet").child("cellXfs");
    EXPECT_LE(std::distance(xfs.children("xf").begin(), xfs.children("xf").end()), 4);
    EXPECT_EQ(xfs.attribute("count").as_int(),
              std::distance(xfs.children("xf").begin(), xfs.children("xf").end()));
}

TEST_F(EngineTest, LongTextIsCutAndCounted)
{
    Workbook book = Workbook::blank();
    QString text(40000, u'я');
    text[32766] = QChar(0xD83D); // a surrogate pair across the limit is not split
    text[32767] = QChar(0xDE00);
    book.sheet(0).setText(1, 1, text);
    book.sheet(0).setText(2, 1, QString(32767, u'a'));
    EXPECT_EQ(book.truncatedTexts(), 1);
    Workbook back = saveAndOpen(book);
    EXPECT_EQ(back.sheet(0).cell(1, 1).text.size(), 32766);
    EXPECT_EQ(back.sheet(0).cell(2, 1).text.size(), 32767);
}

TEST_F(EngineTest, TextGivenInUtf8IsStoredAsItsDecodedText)
{
    // Each text written both ways into one workbook: the UTF-8 one shares the
    // decoded one's string, and both count a cut text alike.
    const std::string valid = "Музей № 1 — «Северянка» 😀";
    const std::string invalid = "ab\xff\xc3(\xed\xa0\x80"; // a stray byte, a cut sequence, a surrogate
    const std::string longAscii(40000, 'a');
    std::string longCyrillic;
    for (int i = 0; i < 20000; ++i)
        longCyrillic += "я"; // 40000 bytes, 20000 characters: not cut
    // The edges of UTF-8, after runs of ASCII read eight bytes at a time:
    // overlong forms, the last character, past it, a surrogate's neighbours.
    const std::string edges[] = {"12345678\xe0\x9f\xbf",
                                 "12345678abcdefgh\xe0\xa0\x80",
                                 "1234567\xf0\x8f\xbf\xbf",
                                 "\xf0\x90\x80\x80",
                                 "\xf4\x8f\xbf\xbf z",
                                 "\xf4\x90\x80\x80",
                                 "\xed\x9f\xbf",
                                 "\xc1\xbf",
                                 "\xc2\x80",
                                 "abcdefgh\xf5\x80\x80\x80",
                                 "abcdefghijklmno\xd1"};
    // Cyrillic is read eight bytes at a time too: a character across two
    // words, its lead last of a word and the next word not continuing it, a
    // continuation after ASCII, an overlong lead among letters, a longer
    // character in a word, a character across a word and the last bytes.
    const std::string words[] = {"абвxя12345678",
                                 "абвx\xd1"
                                 "12345678",
                                 "12345678\x80"
                                 "abcdefg",
                                 "аб\xc0\x80вгде",
                                 "абв—где 12345678",
                                 "абвx\xd1\x8f",
                                 "абвx\xd1z"};
    std::vector<std::string> cases = {valid, invalid, longAscii, longCyrillic};
    cases.insert(cases.end(), std::begin(edges), std::end(edges));
    cases.insert(cases.end(), std::begin(words), std::end(words));
    Workbook decoded = Workbook::blank();
    Workbook given = Workbook::blank();
    unsigned r = 1;
    for (const std::string& text : cases) {
        decoded.sheet(0).setText(r, 1, QString::fromUtf8(text));
        given.sheet(0).setTextUtf8(r, 1, text);
        given.sheet(0).setText(r, 2, QString::fromUtf8(text));
        ++r;
    }
    EXPECT_EQ(given.truncatedTexts(), 2 * decoded.truncatedTexts());
    EXPECT_EQ(decoded.truncatedTexts(), 1);
    Workbook back = saveAndOpen(given);
    for (unsigned row = 1; row < r; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(back.sheet(0).cell(row, 1).type, CellType::Text);
        EXPECT_EQ(back.sheet(0).cell(row, 1).text, decoded.sheet(0).cell(row, 1).text);
        EXPECT_EQ(back.sheet(0).cell(row, 1).text, back.sheet(0).cell(row, 2).text);
    }
    const auto parts = xlsxtest::readZip(path());
    pugi::xml_document strings;
    xlsxtest::parsePart(strings, parts, "xl/sharedStrings.xml");
    EXPECT_EQ(strings.select_nodes("//si").size(), cases.size()) << "one string for both ways";
}

TEST_F(EngineTest, ArgumentsOutsideTheLimitsAreRefused)
{
    Workbook book = Workbook::blank();
    auto& s = book.sheet(0);
    EXPECT_THROW(s.setInteger(0, 1, 1), rt::Error);
    EXPECT_THROW(s.setInteger(1, 0, 1), rt::Error);
    EXPECT_THROW(s.setInteger(1048577, 1, 1), rt::Error);
    EXPECT_THROW(s.setInteger(1, 16385, 1), rt::Error);
    EXPECT_THROW(s.setColumnWidth(1, 256), rt::Error);
    EXPECT_THROW(s.setColumnWidth(1, -1), rt::Error);
    EXPECT_NO_THROW(s.setInteger(1048576, 16384, 1));
    Workbook back = saveAndOpen(book);
    EXPECT_EQ(back.sheet(0).cell(1048576, 16384).number, 1);
}

TEST_F(EngineTest, SheetNamesAreValidated)
{
    const std::pair<QString, bool> cases[] = {
        {u"Утраты"_s, true},        {QString(31, u'x'), true}, {u"it's"_s, true},  {QString(), false},
        {QString(32, u'x'), false}, {u"a:b"_s, false},         {u"a\\b"_s, false}, {u"a/b"_s, false},
        {u"a?b"_s, false},          {u"a*b"_s, false},         {u"[a]"_s, false},  {u"'a"_s, false},
        {u"a'"_s, false},           {u"a\u0001"_s, false},
    };
    for (const auto& [name, valid] : cases) {
        SCOPED_TRACE(name.toStdString());
        Workbook book = Workbook::blank();
        if (valid) {
            EXPECT_NO_THROW(book.sheet(0).setName(name));
            EXPECT_EQ(book.sheet(0).name(), name);
        } else {
            EXPECT_THROW(book.sheet(0).setName(name), rt::Error);
            EXPECT_EQ(book.sheet(0).name(), u"Лист1"_s);
        }
    }
}

TEST_F(EngineTest, SavingFailsCleanlyAndLeavesNoTemporaryFile)
{
    Workbook book = Workbook::blank();
    EXPECT_THROW(book.save(dir_.filePath(u"missing/book.xlsx"_s)), rt::IoError);
    const QString target = path();
    book.save(target);
    book.sheet(0).setText(1, 1, u"второй раз"_s);
    book.save(target); // replaces
    EXPECT_EQ(Workbook::open(target).sheet(0).cell(1, 1).text, u"второй раз"_s);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Another user of the folder reads a saved workbook as any new file of the
// user's: by the umask, not only its owner. A replaced one keeps its mode.
TEST_F(EngineTest, ASavedWorkbookHasTheModeAnyNewFileWouldHave)
{
    const mode_t previous = ::umask(022);
    Workbook book = Workbook::blank();
    const QString target = path();
    book.save(target);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);

    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    book.save(target);
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    ::umask(027);
    book.save(path(u"other.xlsx"_s));
    ASSERT_EQ(::stat(QFile::encodeName(path(u"other.xlsx"_s)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ::umask(previous);
}

TEST_F(EngineTest, NumbersIgnoreTheCommaDecimalLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale installed (locales-all)";
    ASSERT_EQ(*std::localeconv()->decimal_point, ',');
    Workbook book = Workbook::blank();
    book.sheet(0).setNumber(1, 1, 0.5);
    book.sheet(0).setColumnWidth(1, 10);
    book.save(path());
    Workbook back = Workbook::open(path());
    std::setlocale(LC_NUMERIC, saved.c_str());

    const auto parts = xlsxtest::readZip(path());
    EXPECT_NE(cellXml(parts, "A1").find("<v>0.5</v>"), std::string::npos) << cellXml(parts, "A1");
    EXPECT_NE(parts.at("xl/worksheets/sheet1.xml").find("width=\"10.7109375\""), std::string::npos);
    EXPECT_EQ(back.sheet(0).cell(1, 1).number, 0.5);
    EXPECT_EQ(back.sheet(0).columnWidth(1), 10.7109375);
}

// The rows of a saved sheet as a reader sees them: per row its number and
// height, per cell its reference, style and value (a shared text resolved).
std::vector<std::string> sheetRows(const QString& path)
{
    const auto parts = xlsxtest::readZip(path);
    pugi::xml_document sheet, strings;
    xlsxtest::parsePart(sheet, parts, "xl/worksheets/sheet1.xml");
    std::vector<std::string> shared;
    if (parts.count("xl/sharedStrings.xml")) {
        xlsxtest::parsePart(strings, parts, "xl/sharedStrings.xml");
        for (pugi::xml_node si : strings.child("sst").children("si"))
            shared.push_back(si.child("t").child_value());
    }
    std::vector<std::string> out{sheet.select_node("//dimension").node().attribute("ref").value()};
    for (pugi::xml_node row : sheet.select_node("//sheetData").node().children("row")) {
        std::string line =
            std::string(row.attribute("r").value()) + " ht=" + row.attribute("ht").value() + ":";
        for (pugi::xml_node c : row.children("c")) {
            const std::string t = c.attribute("t").value();
            const std::string v = t == "s"           ? shared.at(c.child("v").text().as_uint())
                                  : t == "inlineStr" ? std::string(c.child("is").child("t").child_value())
                                                     : std::string(c.child("v").child_value());
            line += std::string(" ") + c.attribute("r").value() + "/" + c.attribute("s").value() + "=" + v;
        }
        out.push_back(line);
    }
    return out;
}

// The rows a long list fills while the workbook is saved are the rows the
// same setters give a sheet that holds them: texts (blanks and markup kept),
// numbers, dates (a date format first needed there too), bold, wrapping and
// the heights wrapped texts need, over more rows than one fill's worth.
TEST_F(EngineTest, RowsFilledWhileSavingAreTheRowsHeld)
{
    constexpr unsigned kRows = 2500;
    auto fillRow = [](rt::xlsx::Worksheet& s, unsigned r) {
        s.setText(r, 1, u"№ %1"_s.arg(r));
        s.setText(r, 2,
                  r % 7 == 0 ? u"  <длинное> & название организации, которое не помещается в строку "_s
                             : u"Музей"_s);
        if (r % 3 != 0)
            s.setInteger(r, 3, r);
        if (r % 5 == 0)
            s.setDate(r, 4, QDate(2020, 1, 1).addDays(r));
        if (r == 17)
            s.setBold(r, 1);
    };
    auto start = [](rt::xlsx::Worksheet& s) {
        s.setColumnWidth(2, 20);
        s.setColumnWrap(2);
        s.setRowBold(1);
        for (unsigned c = 1; c <= 4; ++c)
            s.setText(1, c, u"Заголовок %1"_s.arg(c));
    };

    Workbook held = Workbook::blank();
    start(held.sheet(0));
    for (unsigned r = 2; r <= kRows; ++r)
        fillRow(held.sheet(0), r);
    held.save(path(u"held.xlsx"_s));

    Workbook streamed = Workbook::blank();
    rt::xlsx::Worksheet& s = streamed.sheet(0);
    start(s);
    std::vector<unsigned> asked;
    s.streamRows(2, kRows, 4, [&](unsigned r) {
        asked.push_back(r);
        fillRow(s, r);
    });
    EXPECT_TRUE(asked.empty()) << "nothing is filled before the save";
    streamed.save(path(u"streamed.xlsx"_s));
    ASSERT_EQ(asked.size(), kRows - 1);
    EXPECT_EQ(asked.front(), 2u);
    EXPECT_EQ(asked.back(), kRows);

    const std::vector<std::string> want = sheetRows(path(u"held.xlsx"_s));
    const std::vector<std::string> got = sheetRows(path(u"streamed.xlsx"_s));
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "line " << i;
    EXPECT_EQ(want[7].find(" ht=:"), std::string::npos) << "a wrapped name's row got a height: " << want[7];

    Workbook back = Workbook::open(path(u"streamed.xlsx"_s));
    EXPECT_EQ(back.sheet(0).numberFormat(5, 4), u"dd\\.mm\\.yyyy"_s);
    EXPECT_TRUE(back.sheet(0).isBold(17, 1));
    EXPECT_EQ(back.sheet(0).cell(7, 2).text,
              u"  <длинное> & название организации, которое не помещается в строку "_s);
    EXPECT_THROW(streamed.save(path(u"again.xlsx"_s)), rt::Error) << "its rows are gone";
}

TEST_F(EngineTest, AFillThatFailsEndsTheSaveWithItsError)
{
    Workbook book = Workbook::blank();
    rt::xlsx::Worksheet& s = book.sheet(0);
    s.setText(1, 1, u"Заголовок"_s);
    s.streamRows(2, 5000, 1, [&](unsigned r) {
        if (r == 3000)
            throw rt::Error(u"Нет связи с сервером"_s);
        s.setText(r, 1, u"строка"_s);
    });
    try {
        book.save(path());
        FAIL() << "saved";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.message(), u"Нет связи с сервером"_s);
    }
    EXPECT_FALSE(QFileInfo::exists(path())) << "no half-written workbook";
    // Rows to fill must follow the rows held, and be given once.
    Workbook other = Workbook::blank();
    other.sheet(0).setText(3, 1, u"x"_s);
    EXPECT_THROW(other.sheet(0).streamRows(2, 9, 1, [](unsigned) {}), rt::Error);
    other.sheet(0).streamRows(4, 9, 1, [](unsigned) {});
    EXPECT_THROW(other.sheet(0).streamRows(10, 11, 1, [](unsigned) {}), rt::Error);
}

} // namespace
