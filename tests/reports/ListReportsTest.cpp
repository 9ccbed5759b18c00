// The list export and the losses list: what lands in the workbook that is
// shown, read back from the written file.
#include "datamodule/DataModuleFixture.h"
#include "reports/DBMod.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/xlsx/Workbook.h"
#include "support/OpenerSpy.h"

#include <QDate>

#include <vector>

using rt::xlsx::CellType;

namespace {

class ListReports : public DataModuleTestOf<TDBMod> {
protected:
    void seed(rt::Connection& db) override
    {
        exec(db, u"INSERT INTO branches (id, title, code, parent_id) VALUES (1, 'Культура', 1, 0),"
                 u"(2, 'Музеи', 1, 1), (3, 'Библиотеки', 2, 1)"_s);
        exec(db, u"INSERT INTO organisations (id, branch, subbranch, num, code, shortname, date_description, "
                 u"year_description_ls, date_movement, year_transfer_ls, nextcheck) VALUES "
                 u"(1, 1, 2, 1, '01.01-1', 'Музей истории', 2015, 2016, 2010, NULL, '2023-03-15'),"
                 u"(2, 1, 3, 1, '01.02-1', 'Библиотека № 1', NULL, 2001, 2002, 2003, NULL),"
                 u"(3, 1, 2, 2, '01.01-2', 'Картинная галерея', 1999, NULL, NULL, NULL, '2020-01-02'),"
                 u"(4, 0, 0, NULL, NULL, 'Без отрасли', NULL, NULL, NULL, NULL, NULL),"
                 u"(5, 1, 77, 1, '01.77-1', 'Потерянная отрасль', NULL, NULL, NULL, NULL, NULL)"_s);
    }

    rt::xlsx::Workbook shown()
    {
        EXPECT_EQ(opened.size(), 1);
        return rt::xlsx::Workbook::open(opened.value(0));
    }

    test::OpenerSpy spy;
    QStringList& opened = spy.opened;
};

QString text(const rt::xlsx::Worksheet& s, unsigned r, unsigned c)
{
    const auto v = s.cell(r, c);
    return v.type == CellType::Text ? v.text : u"<not text>"_s;
}

TEST_P(ListReports, ExportWritesTheListAsShown)
{
    TDBMod& m = start();
    m.myOrgs->open();
    m.myOrgs->setFilter(u"subbranch = 2"_s);
    m.myOrgs->setOrder(u"shortname DESC"_s);
    ASSERT_TRUE(m.ExportOrgList());

    rt::xlsx::Workbook wb = shown();
    ASSERT_EQ(wb.sheetCount(), 1);
    const rt::xlsx::Worksheet& s = wb.sheet(0);
    EXPECT_EQ(s.name(), u"Список организаций"_s);
    const QStringList header{u"Код"_s,
                             u"Наименование"_s,
                             u"Дата описания УПР"_s,
                             u"Дата описания ЛС"_s,
                             u"Дата передачи УПР"_s,
                             u"Дата передачи ЛС"_s,
                             u"Дата след. проверки"_s};
    const double widths[] = {15, 65, 18, 18, 18, 18, 20};
    for (int c = 1; c <= 7; ++c) {
        EXPECT_EQ(text(s, 1, c), header[c - 1]);
        EXPECT_TRUE(s.isBold(1, c));
        EXPECT_NEAR(s.columnWidth(c).value_or(0), widths[c - 1], 1.0) << c;
    }
    EXPECT_EQ(s.lastRow(), 3u);
    // In the list's order: the museum before the gallery (name descending).
    EXPECT_EQ(text(s, 2, 1), u"01.01-1"_s);
    EXPECT_EQ(text(s, 2, 2), u"Музей истории"_s);
    EXPECT_EQ(s.cell(2, 4).type, CellType::Number);
    EXPECT_EQ(s.cell(2, 4).number, 2016);
    // nextcheck is a date: the serial of 2023-03-15, with a date format.
    EXPECT_EQ(s.cell(2, 7).type, CellType::Number);
    EXPECT_EQ(s.cell(2, 7).number, 45000);
    EXPECT_FALSE(s.numberFormat(2, 7).isEmpty());
    EXPECT_EQ(text(s, 3, 2), u"Картинная галерея"_s);
    EXPECT_EQ(s.cell(3, 3).number, 1999);
    EXPECT_EQ(s.cell(3, 4).type, CellType::Empty) << "an empty field leaves the cell empty";
    EXPECT_EQ(s.cell(3, 5).type, CellType::Empty);
    EXPECT_FALSE(s.isBold(2, 1));

    EXPECT_EQ(m.myOrgs->filter(), u"subbranch = 2"_s) << "filter untouched";
    EXPECT_EQ(m.myOrgs->orderText(), u"shortname DESC"_s) << "order untouched";
    EXPECT_EQ(m.myOrgs->currentRow(), m.myOrgs->recordCount() - 1) << "the list ends on its last row";
}

TEST_P(ListReports, ExportOfAnEmptyListIsTheHeaderAlone)
{
    TDBMod& m = start();
    m.myOrgs->open();
    m.myOrgs->setFilter(u"id < 0"_s);
    ASSERT_TRUE(m.ExportOrgList());
    rt::xlsx::Workbook wb = shown();
    EXPECT_EQ(wb.sheet(0).lastRow(), 1u);
    EXPECT_TRUE(wb.sheet(0).isBold(1, 1));
}

TEST_P(ListReports, ExportWritesNoCellForAnEmptyCode)
{
    TDBMod& m = start();
    m.myOrgs->open();
    m.myOrgs->setFilter(u"id = 4"_s);
    ASSERT_TRUE(m.ExportOrgList());
    rt::xlsx::Workbook wb = shown();
    EXPECT_EQ(text(wb.sheet(0), 2, 2), u"Без отрасли"_s);
    EXPECT_EQ(wb.sheet(0).cell(2, 1).type, CellType::Empty) << "no empty-text cell for an empty code";
}

// Every cell of the exported list with its look, as the export writes it:
// whatever way the sheet is produced, the workbook stays this one. A value
// is a text, a number, a date, or null for no cell.
TEST_P(ListReports, ExportIsTheListCellForCell)
{
    TDBMod& m = start();
    m.myOrgs->open();
    m.myOrgs->setOrder(u"id"_s);
    ASSERT_TRUE(m.ExportOrgList());
    rt::xlsx::Workbook wb = shown();
    ASSERT_EQ(wb.sheetCount(), 1);
    const rt::xlsx::Worksheet& s = wb.sheet(0);

    const QVariant none;
    auto t = [](const char* u8) { return QVariant(QString::fromUtf8(u8)); };
    const std::vector<std::vector<QVariant>> rows{
        {t("Код"), t("Наименование"), t("Дата описания УПР"), t("Дата описания ЛС"), t("Дата передачи УПР"),
         t("Дата передачи ЛС"), t("Дата след. проверки")},
        {t("01.01-1"), t("Музей истории"), 2015, 2016, 2010, none, QDate(2023, 3, 15)},
        {t("01.02-1"), t("Библиотека № 1"), none, 2001, 2002, 2003, none},
        {t("01.01-2"), t("Картинная галерея"), 1999, none, none, none, QDate(2020, 1, 2)},
        {none, t("Без отрасли"), none, none, none, none, none},
        {t("01.77-1"), t("Потерянная отрасль"), none, none, none, none, none},
    };
    ASSERT_EQ(s.lastRow(), unsigned(rows.size()));
    for (unsigned r = 1; r <= rows.size(); ++r) {
        for (unsigned c = 1; c <= 7; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            const QVariant& want = rows[r - 1][c - 1];
            const rt::xlsx::CellValue got = s.cell(r, c);
            if (want.isNull()) {
                EXPECT_EQ(got.type, CellType::Empty);
            } else if (want.typeId() == QMetaType::QString) {
                EXPECT_EQ(got.type, CellType::Text);
                EXPECT_EQ(got.text, want.toString());
                EXPECT_EQ(s.numberFormat(r, c), u"General"_s);
            } else if (want.typeId() == QMetaType::QDate) {
                EXPECT_EQ(got.type, CellType::Number);
                EXPECT_EQ(got.number, double(QDate(1899, 12, 30).daysTo(want.toDate())));
                EXPECT_EQ(s.numberFormat(r, c), u"dd\\.mm\\.yyyy"_s);
            } else {
                EXPECT_EQ(got.type, CellType::Number);
                EXPECT_EQ(got.number, want.toDouble());
                EXPECT_EQ(s.numberFormat(r, c), u"General"_s);
            }
            EXPECT_EQ(s.isBold(r, c), r == 1);
            EXPECT_EQ(s.isWrapped(r, c), r == 1 || c == 2) << "titles and names wrap, nothing else";
        }
    }
    const rt::xlsx::PageSetup page = s.pageSetup();
    EXPECT_TRUE(page.fitToWidth);
    EXPECT_EQ(page.titleRowsFrom, 1u);
    EXPECT_EQ(page.titleRowsTo, 1u);
    EXPECT_NE(page.orientation, rt::xlsx::Orientation::ByWidth) << "decided when saved";
}

TEST_P(ListReports, ExportFailureIsReportedAsFalseAndShowsNothing)
{
    TDBMod& m = start();
    m.myOrgs->open();
    spy.works = false;
    rt::DialogScript script; // the export shows no error of its own
    EXPECT_FALSE(m.ExportOrgList());
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_P(ListReports, LossesAreListedUnderTheirSubBranch)
{
    TDBMod& m = start();
    m.myServer.exec(u"INSERT INTO losses (org_id, count, date1, date2, caption, reason, action) VALUES "
                    u"(3, 4, '1941', '1945', 'Приказы', 'Пожар', 'Восстановлено'),"
                    u"(4, 1, NULL, NULL, 'Без отрасли', 'Затопление', NULL),"
                    u"(1, 2, '1990', '1991', 'Описи', 'Утеряны', NULL),"
                    u"(5, 7, NULL, NULL, 'Х', 12, NULL),"
                    u"(99, 5, NULL, NULL, 'Сирота', 'Нет организации', NULL),"
                    u"(2, 3, '2000', '2001', 'Книги', 'Хищение', NULL)"_s);
    m.ReportLosses();

    rt::xlsx::Workbook wb = shown();
    const rt::xlsx::Worksheet& s = wb.sheet(0);
    EXPECT_EQ(s.name(), u"Утраты"_s);
    EXPECT_EQ(text(s, 1, 3), u"Кол-во ед. хр."_s);
    EXPECT_EQ(text(s, 1, 7), u"Причина утраты"_s);
    for (unsigned c = 1; c <= 7; ++c)
        EXPECT_FALSE(s.isBold(1, c));
    EXPECT_TRUE(s.isWrapped(2, 2));
    EXPECT_TRUE(s.isWrapped(2, 6));
    EXPECT_FALSE(s.isWrapped(2, 3));

    // Within a sub-branch the losses keep the order they were entered in.
    QStringList museums;
    rt::Statement q(m.myServer,
                    u"SELECT code FROM losses, organisations WHERE organisations.id = losses.org_id "
                    u"AND subbranch = 2 ORDER BY losses.id"_s);
    while (q.step())
        museums << q.text(0);
    ASSERT_EQ(museums.size(), 2);

    // Column 1 of each row: the sub-branch headings and the loss rows' codes.
    const QStringList expected{
        u"<not text>"_s, // the organisation without a sub-branch: no heading, no code
        u"Музеи"_s,      // heading of sub-branch 2
        museums[0],
        museums[1],
        u"Библиотеки"_s, // sub-branch 3
        u"01.02-1"_s,
        u"Отрасль не найдена"_s, // sub-branch 77 has no row
        u"01.77-1"_s,
    };
    ASSERT_EQ(s.lastRow(), unsigned(expected.size() + 1)) << "orphan losses are absent";
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(text(s, unsigned(i + 2), 1), expected[i]) << "row " << i + 2;
    EXPECT_EQ(text(s, 2, 6), u"Без отрасли"_s);
    const unsigned gallery = museums[0] == u"01.01-2"_s ? 4 : 5;
    EXPECT_EQ(text(s, gallery, 2), u"Картинная галерея"_s);
    EXPECT_EQ(s.cell(gallery, 3).number, 4);
    EXPECT_EQ(text(s, gallery, 4), u"1941"_s);
    EXPECT_EQ(text(s, 9, 7), u"12"_s) << "the reason goes as text";
    EXPECT_EQ(s.cell(3, 1).type, CellType::Text);
}

TEST_P(ListReports, NoLossesGiveTheMessageOnly)
{
    TDBMod& m = start();
    rt::DialogScript script;
    script.answerMessage(rt::MsgButton::Ok);
    m.ReportLosses();
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].caption, u"Список утрат"_s);
    EXPECT_EQ(script.messages()[0].text, u"Утрат не обнаружено"_s);
    EXPECT_EQ(script.messages()[0].icon, rt::MsgIcon::Information);
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace

TALVEN_ON_BOTH_ENGINES(ListReports);
