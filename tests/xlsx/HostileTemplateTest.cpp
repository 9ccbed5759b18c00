// Broken and hostile templates are refused with a clear error, never a crash or a hang.

#include "ZipTestUtil.h"

#include "runtime/core/Error.h"
#include "runtime/xlsx/Workbook.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cctype>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using rt::xlsx::LoadLimits;
using rt::xlsx::Workbook;
using xlsxtest::Parts;
using xlsxtest::replaced;

namespace {

const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string part(const Parts& parts, const std::string& name)
{
    for (const auto& [n, b] : parts)
        if (n == name)
            return b;
    ADD_FAILURE() << name;
    return {};
}

// Rewrites bytes of a written archive (every occurrence, local and central headers alike).
void patchFile(const QString& path, const std::function<void(QByteArray&)>& patch)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    patch(bytes);
    f.seek(0);
    f.write(bytes);
}

struct HostileCase {
    const char* label;
    std::function<Parts()> parts;
    const char* message; // a fragment of the error's text
    std::function<void(QByteArray&)> patch = nullptr;
    LoadLimits limits = {};
};

// Names each case in test output by its label.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.label;
}

class HostileTemplateTest : public ::testing::TestWithParam<HostileCase> {
protected:
    QTemporaryDir dir_;
};

std::vector<HostileCase> cases()
{
    using xlsxtest::templateParts;
    using xlsxtest::withPart;
    const std::string sheet1 = part(templateParts(), "xl/worksheets/sheet1.xml");
    const std::string rels = part(templateParts(), "xl/_rels/workbook.xml.rels");
    std::vector<HostileCase> out;
    out.push_back({"parent folder in a name", [] { return withPart(templateParts(), "../evil.xml", "<a/>"); },
                   "недопустимое имя"});
    out.push_back({"backslash in a name", [] { return withPart(templateParts(), "xl\\evil.xml", "<a/>"); },
                   "недопустимое имя"});
    out.push_back({"absolute name", [] { return withPart(templateParts(), "/etc/evil.xml", "<a/>"); },
                   "недопустимое имя"});
    out.push_back({"NUL in a name", [] { return withPart(templateParts(), "xl/evilZname.xml", "<a/>"); },
                   "недопустимое имя",
                   [](QByteArray& z) { z.replace("evilZname", QByteArray("evil\0name", 9)); }});
    out.push_back({"names colliding ignoring case",
                   [] { return withPart(templateParts(), "XL/Workbook.xml", "<a/>"); },
                   "без учёта регистра"});
    out.push_back(
        {"entity expansion through a DOCTYPE",
         [] {
             return withPart(
                 templateParts(), "xl/sharedStrings.xml",
                 R"(<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]>)"
                 R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>&b;</t></si></sst>)");
         },
         "DOCTYPE"});
    // 100,000 elements nested between head and tail, as the second sheet.
    const auto deepSheet = [](const std::string& head, const std::string& tail) {
        std::string deep = head;
        for (int i = 0; i < 100000; ++i)
            deep += "<a>";
        for (int i = 0; i < 100000; ++i)
            deep += "</a>";
        return withPart(templateParts(), "xl/worksheets/sheet2.xml", deep + tail);
    };
    out.push_back(
        {"deep nesting",
         [deepSheet] { return deepSheet("<worksheet><sheetData/><extLst>", "</extLst></worksheet>"); },
         "вложенность"});
    out.push_back({"deep nesting inside the rows",
                   [deepSheet] {
                       return deepSheet("<worksheet><sheetData><row r=\"1\">",
                                        "</row></sheetData></worksheet>");
                   },
                   "вложенность"});
    out.push_back({"rows left in an unfinished comment",
                   [] {
                       return withPart(templateParts(), "xl/worksheets/sheet2.xml",
                                       "<worksheet><sheetData><row r=\"1\"/><!-- </sheetData></worksheet>");
                   },
                   "разметка не закончена"});
    out.push_back({"a row left open",
                   [] {
                       return withPart(templateParts(), "xl/worksheets/sheet2.xml",
                                       "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>"
                                       "</sheetData></worksheet>");
                   },
                   "ошибка XML"});
    out.push_back({"text that is not UTF-8",
                   [] {
                       return withPart(templateParts(), "xl/sharedStrings.xml",
                                       "<sst "
                                       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                                       "main\"><si><t>\xcf\xf0\xe8</t></si></sst>");
                   },
                   "UTF-8"});
    out.push_back({"overlong UTF-8 form",
                   [] {
                       return withPart(templateParts(), "xl/worksheets/sheet2.xml",
                                       "<worksheet>\xc0\xbc</worksheet>");
                   },
                   "UTF-8"});
    out.push_back({"reference to a lone surrogate",
                   [] {
                       return withPart(templateParts(), "xl/sharedStrings.xml",
                                       "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                                       "main\"><si><t>a&#xD800;b</t></si></sst>");
                   },
                   "&#xD800;"});
    out.push_back({"reference to a control character in an attribute",
                   [] {
                       const std::string book = part(templateParts(), "xl/workbook.xml");
                       return withPart(templateParts(), "xl/workbook.xml",
                                       replaced(book, "name=\"Итог\"", "name=\"&#1;Итог\""));
                   },
                   "&#1;"});
    out.push_back({"two relationships with one Id",
                   [rels] {
                       return withPart(templateParts(), "xl/_rels/workbook.xml.rels",
                                       replaced(rels, "Id=\"rId2\"", "Id=\"rId1\""));
                   },
                   "одним идентификатором «rId1»"});
    out.push_back({"malformed XML",
                   [] { return withPart(templateParts(), "xl/styles.xml", "<styleSheet><fonts>"); },
                   "ошибка XML"});
    out.push_back({"missing worksheet part",
                   [] { return xlsxtest::withoutPart(templateParts(), "xl/worksheets/sheet2.xml"); },
                   "нет части"});
    out.push_back({"missing content types",
                   [] { return xlsxtest::withoutPart(templateParts(), "[Content_Types].xml"); },
                   "нет части"});
    out.push_back({"missing package relationships",
                   [] { return xlsxtest::withoutPart(templateParts(), "_rels/.rels"); }, "_rels/.rels"});
    out.push_back(
        {"external target",
         [rels] {
             return withPart(
                 templateParts(), "xl/_rels/workbook.xml.rels",
                 replaced(
                     rels, "</Relationships>",
                     R"(<Relationship Id="rId9" Type=")" + kRel +
                         R"(externalLink" Target="file:///etc/passwd" TargetMode="External"/></Relationships>)"));
         },
         "внешняя ссылка"});
    out.push_back({"target outside the package",
                   [rels] {
                       return withPart(
                           templateParts(), "xl/_rels/workbook.xml.rels",
                           replaced(rels, "Target=\"styles.xml\"", "Target=\"../../styles.xml\""));
                   },
                   "за пределы"});
    out.push_back({"sheet name with a path in it",
                   [] {
                       const std::string book = part(templateParts(), "xl/workbook.xml");
                       return withPart(templateParts(), "xl/workbook.xml",
                                       replaced(book, "name=\"Первый\"", "name=\"../../escaped\""));
                   },
                   "Имя листа"});
    out.push_back({"macro-enabled workbook",
                   [] {
                       const std::string types = part(templateParts(), "[Content_Types].xml");
                       return withPart(templateParts(), "[Content_Types].xml",
                                       replaced(types, "spreadsheetml.template.main+xml",
                                                "ms-excel.sheet.macroEnabled.main+xml"));
                   },
                   "макрос"});
    out.push_back({"string index past the table",
                   [sheet1] {
                       return withPart(templateParts(), "xl/worksheets/sheet1.xml",
                                       replaced(sheet1, "t=\"s\"><v>0</v>", "t=\"s\"><v>7</v>"));
                   },
                   "несуществующую строку"});
    out.push_back({"style index past the table",
                   [sheet1] {
                       return withPart(templateParts(), "xl/worksheets/sheet1.xml",
                                       replaced(sheet1, "s=\"2\"", "s=\"40\""));
                   },
                   "несуществующий стиль"});
    out.push_back(
        {"zip bomb",
         [] { return withPart(templateParts(), "xl/worksheets/sheet2.xml", std::string(24 << 20, ' ')); },
         "степень сжатия"});
    {
        LoadLimits small;
        small.maxPartBytes = 64 << 10;
        out.push_back({"part over the cap",
                       [] {
                           return withPart(templateParts(), "xl/worksheets/sheet2.xml",
                                           "<worksheet><sheetData/>" + std::string(100 << 10, ' ') +
                                               "</worksheet>");
                       },
                       "слишком велика", nullptr, small});
    }
    {
        LoadLimits small;
        small.maxTotalBytes = 4 << 10;
        out.push_back({"total over the cap", [] { return templateParts(); }, "общий объём", nullptr, small});
    }
    {
        LoadLimits small;
        small.maxEntries = 5;
        out.push_back(
            {"too many entries", [] { return templateParts(); }, "слишком много элементов", nullptr, small});
    }
    out.push_back(
        {"entry inflating past its declared size",
         [] {
             return withPart(templateParts(), "xl/worksheets/sheet2.xml",
                             "<worksheet><sheetData/>" + std::string(200 << 10, ' ') + "</worksheet>");
         },
         "sheet2.xml", [](QByteArray& z) { xlsxtest::lieAboutSize(z, "xl/worksheets/sheet2.xml", 1000); }});
    out.push_back({"not a zip at all", [] { return Parts{}; }, "не архив ZIP",
                   [](QByteArray& z) { z = "PK\x03\x04 this is not really a workbook"; }});
    return out;
}

TEST_P(HostileTemplateTest, IsRefusedWithAClearError)
{
    const HostileCase& c = GetParam();
    const QString path = dir_.filePath(u"hostile.xlsx"_s);
    xlsxtest::writeZip(path, c.parts());
    if (c.patch)
        patchFile(path, c.patch);
    try {
        Workbook::open(path, c.limits);
        FAIL() << "opened";
    } catch (const rt::Error& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileTemplateTest, ::testing::ValuesIn(cases()), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.label; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// Every workbook the engine saves, it can read back: templates with odd but
// valid content, filled with hostile texts, open again with the same values.
TEST(HostileTemplate, EverySavedWorkbookReadsBack)
{
    using xlsxtest::templateParts;
    using xlsxtest::withPart;
    const std::string strings = part(templateParts(), "xl/sharedStrings.xml");
    const std::string sheet2 = part(templateParts(), "xl/worksheets/sheet2.xml");
    const std::pair<const char*, Parts> templates[] = {
        {"as made", templateParts()},
        {"references to allowed characters",
         withPart(templateParts(), "xl/sharedStrings.xml",
                  replaced(strings, "Заголовок отчёта", "&#x1F600;&#128512;&#9;&#xA;&#x41;&#1055;"))},
        {"a reference spelled out as text",
         withPart(templateParts(), "xl/sharedStrings.xml",
                  replaced(strings, "Заголовок отчёта", "&amp;#xD800; и _x0001_"))},
        {"escapes of a lone surrogate and of a pair",
         withPart(templateParts(), "xl/sharedStrings.xml",
                  replaced(strings, "Заголовок отчёта", "a_xD800_b_xD83D__xDE00_c_xDC00_"))},
        {"an inline string with a surrogate pair",
         withPart(templateParts(), "xl/worksheets/sheet2.xml",
                  replaced(sheet2, "встроенная", "\xF0\x9F\x98\x80 &#x10FFFF;"))},
    };
    const QString texts[] = {
        QString(QChar(0xD800)) + u"одинокий"_s,
        u"хвост"_s + QChar(0xDC00),
        u"a\u0000b\u0001c\u001F\uFFFE\uFFFF"_s,
        u"_x0041_ и _x005F_"_s,
        u"\U0001F600 за пределами BMP"_s,
        QString(rt::xlsx::kMaxTextLength - 1, u'я') + u"\U0001F600"_s,
        u"  пробелы по краям  "_s,
        u"&#xD800; как текст"_s,
    };
    QTemporaryDir dir;
    for (const auto& [label, parts] : templates) {
        SCOPED_TRACE(label);
        const QString tpl = dir.filePath(u"tpl.xlsx"_s);
        xlsxtest::writeZip(tpl, parts);
        Workbook book = Workbook::open(tpl);
        unsigned row = 10;
        for (const QString& t : texts)
            book.sheet(1).setText(row++, 2, t);
        const QString first = dir.filePath(u"first.xlsx"_s);
        book.save(first);
        Workbook back = Workbook::open(first);
        // And once more: what was read back saves and reads the same.
        const QString second = dir.filePath(u"second.xlsx"_s);
        back.save(second);
        Workbook again = Workbook::open(second);
        ASSERT_EQ(again.sheetCount(), book.sheetCount());
        for (int s = 0; s < book.sheetCount(); ++s) {
            for (unsigned r = 1; r <= book.sheet(s).lastRow(); ++r) {
                for (unsigned c = 1; c <= 4; ++c) {
                    const auto expected = back.sheet(s).cell(r, c);
                    const auto actual = again.sheet(s).cell(r, c);
                    EXPECT_EQ(actual.type, expected.type) << s << ":" << r << ":" << c;
                    EXPECT_EQ(actual.text, expected.text) << s << ":" << r << ":" << c;
                }
            }
        }
        row = 10;
        for (const QString& t : texts) {
            const QString read = back.sheet(1).cell(row++, 2).text;
            EXPECT_TRUE(read.isValidUtf16());
            EXPECT_LE(read.size(), rt::xlsx::kMaxTextLength);
            if (t.size() <= rt::xlsx::kMaxTextLength) {
                EXPECT_EQ(read.size(), t.size()) << "a lone surrogate becomes one replacement character";
            }
        }
    }
}

TEST(HostileTemplate, EscapedSurrogatesArePairedOrReplaced)
{
    QTemporaryDir dir;
    const QString tpl = dir.filePath(u"tpl.xlsx"_s);
    const std::string strings = part(xlsxtest::templateParts(), "xl/sharedStrings.xml");
    xlsxtest::writeZip(tpl,
                       xlsxtest::withPart(xlsxtest::templateParts(), "xl/sharedStrings.xml",
                                          replaced(strings, "Заголовок отчёта", "a_xD800_b_xD83D__xDE00_c")));
    EXPECT_EQ(Workbook::open(tpl).sheet(0).cell(1, 1).text, u"a\uFFFDb\U0001F600c"_s);
}

TEST(HostileTemplate, PartsNotReachableThroughRelationshipsAreNeitherReadNorKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"t.xlsx"_s);
    xlsxtest::writeZip(
        path, xlsxtest::withPart(xlsxtest::templateParts(), "junk/evil.xml",
                                 "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>"));
    Workbook book = Workbook::open(path);
    const QString out = dir.filePath(u"out.xlsx"_s);
    book.save(out);
    EXPECT_EQ(xlsxtest::readZip(out).count("junk/evil.xml"), 0u);
}

TEST(HostileTemplate, MacroEnabledFileNamesAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"t.xlsm"_s);
    xlsxtest::writeZip(path, xlsxtest::templateParts());
    EXPECT_THROW(Workbook::open(path), rt::Error);
    EXPECT_THROW(Workbook::open(dir.filePath(u"absent.xlsx"_s)), rt::IoError);
}

} // namespace
