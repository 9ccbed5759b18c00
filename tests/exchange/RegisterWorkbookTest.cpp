// The whole register as a workbook: a sheet a table in a fixed order, column
// names in the first row, values as stored (numbers as numbers, dates as
// dates), organisations named by code instead of ids.

#include "ExchangeFixture.h"

#include "../xlsx/ZipTestUtil.h"

#include "data/exchange/RegisterWorkbook.h"
#include "runtime/core/Error.h"
#include "runtime/core/Progress.h"
#include "runtime/xlsx/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;
using rt::xlsx::CellType;

namespace {

class RegisterWorkbookTest : public ExchangeTest {
protected:
    rt::xlsx::Workbook exportBook()
    {
        const QString path = dir.filePath(u"register.xlsx"_s);
        EXPECT_EQ(exchange::exportRegisterWorkbook(db, path), 6);
        return rt::xlsx::Workbook::open(path);
    }

    // The sheet's row as texts (numbers in their shortest form), up to the
    // last column of its header.
    static QStringList row(const rt::xlsx::Worksheet& sheet, unsigned r)
    {
        QStringList cells;
        for (unsigned c = 1; sheet.cell(1, c).type != CellType::Empty; ++c) {
            const rt::xlsx::CellValue v = sheet.cell(r, c);
            cells << (v.type == CellType::Number ? QString::number(v.number, 'g', 15) : v.text);
        }
        return cells;
    }

    // The value under a header in a row.
    static rt::xlsx::CellValue at(const rt::xlsx::Worksheet& sheet, unsigned r, const QString& column)
    {
        for (unsigned c = 1; sheet.cell(1, c).type != CellType::Empty; ++c)
            if (sheet.cell(1, c).text == column)
                return sheet.cell(r, c);
        ADD_FAILURE() << "no column " << column.toStdString();
        return {};
    }
};

TEST_P(RegisterWorkbookTest, OneSheetATableWithItsColumnNames)
{
    rt::xlsx::Workbook book = exportBook();
    ASSERT_EQ(book.sheetCount(), 8);
    QStringList names;
    for (int i = 0; i < book.sheetCount(); ++i)
        names << book.sheet(i).name();
    EXPECT_EQ(names, (QStringList{u"organisations"_s, u"documents"_s, u"losses"_s, u"events"_s, u"seminars"_s,
                                  u"names"_s, u"branches"_s, u"supervisors"_s}));
    EXPECT_EQ(names, exchange::registerSheetNames());

    const rt::xlsx::Worksheet& orgs = book.sheet(0);
    EXPECT_EQ(row(orgs, 1).size(), 40) << "every column but the id, the supervisor by name";
    EXPECT_EQ(row(orgs, 1).first(), u"code"_s);
    EXPECT_TRUE(orgs.isBold(1, 1));
    EXPECT_EQ(orgs.lastRow(), 7u);
    EXPECT_EQ(row(book.sheet(1), 1),
              (QStringList{u"org_code"_s, u"doctype"_s, u"total"_s, u"date_s"_s, u"date_e"_s, u"epmk_total"_s,
                           u"epmk_date_s"_s, u"epmk_date_e"_s, u"stored_overdue"_s, u"units_per_year"_s}));
    EXPECT_EQ(row(book.sheet(6), 1), (QStringList{u"code"_s, u"title"_s}));
    EXPECT_EQ(row(book.sheet(7), 1), (QStringList{u"name"_s, u"position"_s}));
}

TEST_P(RegisterWorkbookTest, ValuesAsStoredAndLinksByCode)
{
    rt::xlsx::Workbook book = exportBook();
    const rt::xlsx::Worksheet& orgs = book.sheet(0);
    EXPECT_EQ(at(orgs, 2, u"code"_s).text, u"01.03-1"_s);
    EXPECT_EQ(at(orgs, 2, u"branch"_s).text, u"01"_s);
    EXPECT_EQ(at(orgs, 2, u"subbranch"_s).text, u"01.03"_s);
    EXPECT_EQ(at(orgs, 2, u"ownership"_s).type, CellType::Number);
    EXPECT_EQ(at(orgs, 2, u"ownership"_s).number, 3);
    EXPECT_EQ(at(orgs, 2, u"kurator"_s).text, u"Ильина С. Ю."_s);
    EXPECT_EQ(at(orgs, 2, u"arch_area"_s).type, CellType::Empty);
    EXPECT_EQ(at(orgs, 2, u"hist_refer"_s).text, u"Образована в 1951 г.\nС 1996 г. — Дума.\x01\r\n"_s);
    // A date is a date: a day number shown as one.
    const rt::xlsx::CellValue origin = at(orgs, 2, u"date_of_origin"_s);
    EXPECT_EQ(origin.type, CellType::Number);
    EXPECT_EQ(origin.number, QDate(1899, 12, 30).daysTo(QDate(1951, 3, 15)));
    EXPECT_EQ(orgs.numberFormat(2, 7), u"dd\\.mm\\.yyyy"_s);
    EXPECT_EQ(at(orgs, 4, u"code"_s).type, CellType::Empty) << "the organisation without a code";

    EXPECT_EQ(row(book.sheet(1), 2),
              (QStringList{u"01.03-1"_s, u"2"_s, u"120"_s, u"1951"_s, u"1996"_s, {}, {}, {}, {}, {}}));
    EXPECT_EQ(row(book.sheet(2), 2),
              (QStringList{u"01.03-2"_s, u"3"_s, u"1960"_s, {}, u"Приказы\nпо л/с"_s, {}, {}}));
    EXPECT_EQ(at(book.sheet(3), 2, u"date"_s).number, QDate(1899, 12, 30).daysTo(QDate(2024, 5, 17)));
    EXPECT_EQ(at(book.sheet(3), 2, u"result"_s).type, CellType::Empty);
    // A detail row of no organisation has nothing to link it by.
    EXPECT_EQ(book.sheet(4).lastRow(), 2u);
    EXPECT_EQ(row(book.sheet(4), 2),
              (QStringList{u"01.03-9"_s, u"май 2023"_s, u"Номенклатура"_s, u"Ильина"_s}));
    EXPECT_EQ(row(book.sheet(5), 3), (QStringList{u"01.03-1"_s, u"Исполком"_s, u"около 1950"_s, {}}));
    EXPECT_EQ(row(book.sheet(6), 2), (QStringList{u"01"_s, u"Органы власти"_s}));
    EXPECT_EQ(row(book.sheet(6), 3), (QStringList{u"01.03"_s, u"Органы местного самоуправления"_s}));
    EXPECT_EQ(row(book.sheet(7), 2), (QStringList{u"Ильина С. Ю."_s, u"главный специалист"_s}));
}

// Each sheet opens with filter buttons on its titles over all its rows.
TEST_P(RegisterWorkbookTest, EachSheetFiltersItsRowsByItsTitles)
{
    exec(u"DELETE FROM losses"_s);
    const QString path = dir.filePath(u"register.xlsx"_s);
    exchange::exportRegisterWorkbook(db, path);
    const std::map<std::string, std::string> parts = xlsxtest::readZip(path);
    const char* const ranges[][2] = {{"A1:AN7", "$A$1:$AN$7"}, {"A1:J2", "$A$1:$J$2"}, {"A1:G1", "$A$1:$G$1"},
                                     {"A1:G2", "$A$1:$G$2"},   {"A1:D2", "$A$1:$D$2"}, {"A1:D3", "$A$1:$D$3"},
                                     {"A1:B3", "$A$1:$B$3"},   {"A1:B2", "$A$1:$B$2"}};
    pugi::xml_document workbook;
    xlsxtest::parsePart(workbook, parts, "xl/workbook.xml");
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        pugi::xml_document sheet;
        xlsxtest::parsePart(sheet, parts, "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml");
        EXPECT_STREQ(sheet.select_node("/worksheet/autoFilter").node().attribute("ref").value(),
                     ranges[i][0]);
        const std::string which =
            "//definedName[@name='_xlnm._FilterDatabase'][@localSheetId='" + std::to_string(i) + "']";
        const pugi::xml_node name = workbook.select_node(which.c_str()).node();
        EXPECT_EQ(std::string(name.child_value()),
                  exchange::registerSheetNames()[i].toStdString() + "!" + ranges[i][1]);
        EXPECT_TRUE(name.attribute("hidden").as_bool());
    }
}

// Every cell of every sheet as a reader sees it: its type and value, its
// number format and boldness, and the columns' widths.
QString dump(const rt::xlsx::Workbook& book)
{
    QStringList lines;
    for (int i = 0; i < book.sheetCount(); ++i) {
        const rt::xlsx::Worksheet& sheet = book.sheet(i);
        unsigned columns = 0;
        while (sheet.cell(1, columns + 1).type != CellType::Empty)
            ++columns;
        lines << u"sheet %1: %2 rows, %3 columns"_s.arg(sheet.name()).arg(sheet.lastRow()).arg(columns);
        QStringList widths;
        for (unsigned c = 1; c <= columns; ++c)
            widths << QString::number(sheet.columnWidth(c).value_or(-1), 'g', 10);
        lines << u"widths "_s + widths.join(u' ');
        for (unsigned r = 1; r <= sheet.lastRow(); ++r) {
            for (unsigned c = 1; c <= columns + 1; ++c) {
                const rt::xlsx::CellValue v = sheet.cell(r, c);
                const bool bold = sheet.isBold(r, c);
                if (v.type == CellType::Empty && !bold)
                    continue;
                QString value;
                switch (v.type) {
                case CellType::Number:
                    value = u"number "_s + QString::number(v.number, 'g', 17);
                    break;
                case CellType::Text:
                    // Controls and line ends as escapes: one line a cell.
                    value = u"text "_s;
                    for (QChar ch : v.text)
                        value += ch.unicode() < 0x20 || ch == u'\\'
                                     ? u"\\x%1"_s.arg(ch.unicode(), 2, 16, QChar(u'0'))
                                     : QString(ch);
                    break;
                case CellType::Empty:
                    value = u"empty"_s;
                    break;
                default:
                    value = u"other "_s + v.text;
                }
                lines << u"%1,%2 %3 [%4]%5"_s.arg(r).arg(c).arg(value, sheet.numberFormat(r, c),
                                                                bold ? u" bold"_s : QString());
            }
        }
    }
    return lines.join(u'\n') + u'\n';
}

// What the workbook of the fixture's register holds, cell by cell, as the
// export wrote it while it kept every cell until the save. The register gets
// a few more values for it: a number with a fraction, a flag, a date before
// 1900 (written as text), blanks at a text's ends, and a table left empty.
TEST_P(RegisterWorkbookTest, EveryCellAsTheHeldWorkbookHadIt)
{
    exec(u"UPDATE organisations SET arch_area = 12.75, fire_signals = 1, nextcheck = '2031-02-28', "
         u"num = 17 WHERE id = ?"_s,
         {council});
    exec(u"UPDATE organisations SET date_of_origin = '1812-09-07', notes = '  поля с пробелами  ' "
         u"WHERE id = ?"_s,
         {nocode});
    exec(u"DELETE FROM losses"_s);
    const QString path = dir.filePath(u"register.xlsx"_s);
    EXPECT_EQ(exchange::exportRegisterWorkbook(db, path), 6);
    const QString got = dump(rt::xlsx::Workbook::open(path));

    QFile expected(QStringLiteral(TALVEN_EXCHANGE_DATA "/register-workbook.cells"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    const QStringList want = QString::fromUtf8(expected.readAll()).split(u'\n');
    const QStringList have = got.split(u'\n');
    for (qsizetype i = 0; i < std::max(want.size(), have.size()); ++i)
        ASSERT_EQ(have.value(i).toStdString(), want.value(i).toStdString()) << "line " << i + 1;
}

// The rows are read while the file is written: a failure then (here the
// progress display raising, as a lost connection would) leaves no workbook,
// and the file the user chose to replace as it was.
TEST_P(RegisterWorkbookTest, AFailureWhileWritingLeavesNoWorkbook)
{
    struct FailingProgress : rt::Progress {
        qint64 failAt;
        explicit FailingProgress(qint64 at) : failAt(at) {}
        void advance(qint64 done, qint64) override
        {
            if (done == failAt)
                throw rt::Error(u"Нет связи с сервером"_s);
        }
    };
    const QString path = dir.filePath(u"register.xlsx"_s);
    // In the organisations sheet, and at the last row of the last sheet.
    for (const qint64 at : {3, 15}) {
        FailingProgress progress(at);
        EXPECT_THROW(exchange::exportRegisterWorkbook(db, path, &progress), rt::Error) << at;
        EXPECT_FALSE(QFileInfo::exists(path)) << at;
        EXPECT_EQ(QDir(dir.path()).entryList({u"*.xlsx*"_s, u".*.xlsx*"_s}, QDir::Files | QDir::Hidden),
                  QStringList())
            << "no temporary file is left either";
    }
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the workbook of last week");
    }
    FailingProgress progress(5);
    EXPECT_THROW(exchange::exportRegisterWorkbook(db, path, &progress), rt::Error);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the workbook of last week");
    // The register is left as it was, and the next export goes through.
    EXPECT_EQ(exchange::exportRegisterWorkbook(db, path), 6);
    EXPECT_EQ(rt::xlsx::Workbook::open(path).sheet(0).lastRow(), 7u);
}

TALVEN_ON_BOTH_ENGINES(RegisterWorkbookTest);

} // namespace
