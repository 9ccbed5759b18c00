// The whole register as a workbook: a sheet a table in a fixed order, column
// names in the first row, values as stored (numbers as numbers, dates as
// dates), organisations named by code instead of ids.

#include "ExchangeFixture.h"

#include "data/exchange/RegisterWorkbook.h"
#include "runtime/xlsx/Workbook.h"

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

TALVEN_ON_BOTH_ENGINES(RegisterWorkbookTest);

} // namespace
