// The list by branches: headings and organisation rows in the copy of the
// template, and the organisation list put back afterwards, also after a failure.
#include "ReportFixture.h"

#include "reports/branchlist/FormLabel.h"
#include "runtime/ui/Dialogs.h"

#include <algorithm>

using rt::xlsx::CellType;

namespace {

class BranchList : public ReportTest {
protected:
    void seed(rt::Connection& db) override
    {
        exec(db, u"INSERT INTO branches (id, title, code, parent_id) VALUES (1, 'Культура', 1, 0),"
                 u"(2, 'Музеи', 1, 1), (3, 'Библиотеки', 2, 1), (4, 'Здравоохранение', 2, 0),"
                 u"(5, 'Больницы', 1, 4)"_s);
        // Inserted out of order: the report orders by branch, sub-branch, number.
        exec(db,
             u"INSERT INTO organisations (id, branch, subbranch, num, code, shortname, form_recieve) VALUES "
             u"(1, 4, 5, 1, '02.01-1', 'Городская больница', 0),"
             u"(2, 1, 2, 2, '01.01-2', 'Картинная галерея', 2),"
             u"(3, 1, 2, 1, '01.01-1', 'Музей истории', 1),"
             u"(4, 1, 3, 1, '01.02-1', 'Библиотека № 1', 3),"
             u"(5, 1, 77, 1, '01.77-1', 'Потерянная подотрасль', 7),"
             u"(6, NULL, NULL, NULL, NULL, 'Без отрасли', NULL)"_s);
    }
};

struct Row {
    bool bold;
    QString code, name, form; // "" for an empty cell
};

QString shownText(const rt::xlsx::Worksheet& s, unsigned r, unsigned c)
{
    const auto v = s.cell(r, c);
    return v.type == CellType::Empty ? QString() : v.text;
}

TEST_P(BranchList, HeadingsAndRowsFollowTheQueryFromRowFive)
{
    useTemplate(u"list.xlsx"_s);
    TDBMod& m = start();
    m.myOrgs->open();
    m.ReportBranchList();

    rt::xlsx::Workbook wb = shown();
    const rt::xlsx::Worksheet& s = wb.sheet(0);
    EXPECT_EQ(s.name(), u"Список организаций"_s);
    // The template's rows 1-4 are kept.
    EXPECT_TRUE(shownText(s, 1, 2).startsWith(u"Список организаций"_s));
    EXPECT_EQ(shownText(s, 4, 2), u"Код"_s);
    EXPECT_EQ(shownText(s, 4, 3), u"Наименование"_s);
    EXPECT_EQ(shownText(s, 4, 4), u"Форма приема"_s);

    const QList<Row> expected{
        {false, u""_s, u"Без отрасли"_s, u"-"_s}, // branch and sub-branch empty: no heading
        {true, u"Культура"_s, u""_s, u""_s},
        {true, u"Музеи"_s, u""_s, u""_s},
        {false, u"01.01-1"_s, u"Музей истории"_s, u"1."_s},
        {false, u"01.01-2"_s, u"Картинная галерея"_s, u"2.1"_s},
        {true, u"Библиотеки"_s, u""_s, u""_s},
        {false, u"01.02-1"_s, u"Библиотека № 1"_s, u"2.2"_s},
        {true, u"Отрасль не найдена"_s, u""_s, u""_s},
        {false, u"01.77-1"_s, u"Потерянная подотрасль"_s, u"?"_s}, // a form of receipt the card cannot set
        {true, u"Здравоохранение"_s, u""_s, u""_s},
        {true, u"Больницы"_s, u""_s, u""_s},
        {false, u"02.01-1"_s, u"Городская больница"_s, u"-"_s},
    };
    ASSERT_EQ(s.lastRow(), unsigned(4 + expected.size()));
    for (int i = 0; i < expected.size(); ++i) {
        const unsigned r = unsigned(5 + i);
        const Row& e = expected[i];
        EXPECT_EQ(shownText(s, r, 2), e.code) << "row " << r;
        EXPECT_EQ(shownText(s, r, 3), e.name) << "row " << r;
        EXPECT_EQ(shownText(s, r, 4), e.form) << "row " << r;
        EXPECT_EQ(s.isBold(r, 2), e.bold) << "row " << r;
        EXPECT_FALSE(s.isBold(r, 3));
        EXPECT_EQ(s.cell(r, 1).type, CellType::Empty) << "column 1 is never written";
        EXPECT_EQ(s.cell(r, 5).type, CellType::Empty) << "nothing right of column 4";
    }
    // Rows written by the report take the template's look of its columns.
    EXPECT_TRUE(s.isWrapped(8, 3));
    EXPECT_NEAR(s.columnWidth(3).value_or(0), 63, 2);
}

TEST_P(BranchList, ListIsPutBackUnfilteredOnItsFirstRow)
{
    useTemplate(u"list.xlsx"_s);
    TDBMod& m = start();
    m.myOrgs->open();
    m.myOrgs->setFilter(u"subbranch = 2"_s);
    m.myOrgs->setOrder(u"shortname DESC"_s);
    m.myOrgs->last();
    m.ReportBranchList();

    EXPECT_EQ(m.myOrgs->sql(), u"SELECT * FROM organisations"_s);
    EXPECT_TRUE(m.myOrgs->isOpen());
    EXPECT_TRUE(m.srcOrgs->isEnabled());
    EXPECT_EQ(m.myOrgs->filter(), QString()) << "the main window's filter is gone";
    EXPECT_EQ(m.myOrgs->recordCount(), 6);
    EXPECT_EQ(m.myOrgs->currentRow(), 0);
    EXPECT_EQ(m.myOrgs->orderText(), u"shortname DESC"_s) << "the list's own order comes back";
    // The report itself ignored both: row 8 is the first organisation of Музеи.
    EXPECT_EQ(shown().sheet(0).cell(8, 3).text, u"Музей истории"_s);
}

TEST_P(BranchList, UnfilteredListComesBackOnItsFirstRow)
{
    useTemplate(u"list.xlsx"_s);
    TDBMod& m = start();
    m.myOrgs->open();
    m.myOrgs->last();
    m.ReportBranchList();
    EXPECT_TRUE(m.myOrgs->isOpen());
    EXPECT_EQ(m.myOrgs->recordCount(), 6);
    EXPECT_EQ(m.myOrgs->currentRow(), 0);
    EXPECT_EQ(spy.opened.size(), 1);
}

TEST_P(BranchList, FailureHalfWayRestoresTheListWithItsFilter)
{
    useTemplate(u"list.xlsx"_s);
    TDBMod& m = start();
    m.myOrgs->open();
    m.myOrgs->setFilter(u"subbranch = 2"_s);
    // The headings can no longer be looked up: the report fails at its first heading.
    m.myServer.exec(u"DROP TABLE branches"_s);
    EXPECT_THROW(m.ReportBranchList(), rt::Error);

    EXPECT_EQ(m.myOrgs->sql(), u"SELECT * FROM organisations"_s);
    EXPECT_EQ(m.myOrgs->filter(), u"subbranch = 2"_s);
    EXPECT_TRUE(m.srcOrgs->isEnabled()) << "the grid is attached again";
    EXPECT_TRUE(m.myOrgs->isOpen());
    EXPECT_EQ(m.myOrgs->recordCount(), 2);
}

TEST_P(BranchList, MissingTemplateFailsBeforeTheListIsTouched)
{
    TDBMod& m = start();
    m.myOrgs->open();
    m.myOrgs->setFilter(u"subbranch = 2"_s);
    m.myOrgs->last();
    try {
        m.ReportBranchList();
        FAIL() << "no error";
    } catch (const reports::AutomationError& e) {
        EXPECT_TRUE(e.message().startsWith(u"Файл шаблона не найден: "_s)) << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(u"list.xlsx"_s));
    }
    EXPECT_EQ(m.myOrgs->filter(), u"subbranch = 2"_s);
    EXPECT_EQ(m.myOrgs->currentRow(), 1);
    EXPECT_TRUE(spy.opened.isEmpty());
}

// What the cells hold, rows 5 on, columns 1 to 5: "b:" for bold, then the
// type and the value.
QStringList cellsOf(const rt::xlsx::Worksheet& s)
{
    QStringList out;
    for (unsigned r = 5; r <= s.lastRow(); ++r)
        for (unsigned c = 1; c <= 5; ++c) {
            const rt::xlsx::CellValue v = s.cell(r, c);
            const QString value = v.type == CellType::Number ? u"n:"_s + QString::number(v.number)
                                  : v.type == CellType::Text ? u"t:"_s + v.text
                                                             : QString();
            out << u"%1,%2 %3%4"_s.arg(r).arg(c).arg(s.isBold(r, c) ? u"b:"_s : QString(), value);
        }
    return out;
}

// The report as its ordered query reads, into a blank sheet.
QStringList walk(TDBMod& m)
{
    rt::xlsx::Workbook book = rt::xlsx::Workbook::blank();
    rt::xlsx::Worksheet& s = book.sheet(0);
    rt::Statement st(m.myServer,
                     u"SELECT code, shortname, form_recieve, branch, subbranch FROM organisations "
                     u"ORDER BY CAST(branch AS INTEGER), CAST(subbranch AS INTEGER), "
                     u"CAST(num AS INTEGER), id"_s);
    unsigned r = 5;
    qlonglong pb = 0, ps = 0;
    auto heading = [&](qlonglong id) {
        s.setText(r, 2, m.GetBranchTitle(quint16(id)));
        s.setBold(r++, 2);
    };
    auto put = [&](unsigned c, const QVariant& v) {
        if (v.typeId() == QMetaType::LongLong)
            s.setInteger(r, c, v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            s.setNumber(r, c, v.toDouble());
        else if (!v.toString().isEmpty())
            s.setText(r, c, v.toString());
    };
    while (st.step()) {
        if (const qlonglong b = rt::asInt(st.value(3)); b != pb)
            heading(pb = b);
        if (const qlonglong sb = rt::asInt(st.value(4)); sb != ps)
            heading(ps = sb);
        put(2, st.value(0));
        put(3, st.value(1));
        put(4, reports::formOfReceiptLabel(st.value(2)));
        ++r;
    }
    return cellsOf(s);
}

// The report on the open list beside its ordered query walked just before it.
class ReportBesideQuery : public ReportTest {
protected:
    // The report's workbook; expected: the cells of the walk.
    rt::xlsx::Workbook reportBesideQuery(QStringList& expected)
    {
        useTemplate(u"list.xlsx"_s);
        TDBMod& m = start();
        m.myOrgs->open();
        expected = walk(m);
        m.ReportBranchList();
        return shown();
    }
};

// A register made by another tool: numbers stored as text or as reals, empty
// ones, ties, codes of every kind. The report's cells are those of its
// ordered query walked row by row (the numbers as integers, an empty one
// first, ties by key), cell for cell.
class BranchListMixed : public ReportBesideQuery {
protected:
    void seed(rt::Connection& db) override
    {
        exec(db, u"INSERT INTO branches (id, title, code, parent_id) VALUES (1, 'Культура', 1, 0),"
                 u"(2, 'Музеи', 1, 1), (3, 'Библиотеки', 2, 1), (10, 'Связь', 3, 0), (11, 'Почта', 1, 10)"_s);
        exec(db,
             u"INSERT INTO organisations (id, branch, subbranch, num, code, shortname, form_recieve) VALUES "
             u"(1, '10', '11', '2', 7, 'Почтамт', '2'),"
             u"(2, 1, 2, 10, '01.01-10', 'Музей «Дом»', 1.0),"
             u"(3, 1.0, 2.0, '9', 'код', '', 3),"  // 9 before 10 as numbers
             u"(4, 1, 2, NULL, NULL, NULL, NULL)," // an empty number first
             u"(5, 1, 3, 1, 1.5, 'Библиотека', 0),"
             u"(6, 1, 3, 1, 'ж', 'Та же', NULL)," // a tie: by key
             u"(7, 2, 2, 1, 'x', 'Не по порядку', 1),"
             u"(8, NULL, 2, 1, 'y', 'Без отрасли', 1),"
             u"(9, 10, 11, 1, 'z', 'Отделение', 1)"_s);
    }
};

TEST_F(BranchListMixed, CellsAreThoseOfTheOrderedQuery)
{
    QStringList expected;
    EXPECT_EQ(cellsOf(reportBesideQuery(expected).sheet(0)), expected);
    // The cases above are there: the empty number first, 9 before 10, the tie by key.
    for (const QString& cell : {u"6,3 t:Без отрасли"_s, u"8,4 t:-"_s, u"9,2 t:код"_s, u"10,2 t:01.01-10"_s,
                                u"12,3 t:Библиотека"_s, u"13,3 t:Та же"_s})
        EXPECT_TRUE(expected.contains(cell)) << cell.toStdString();
}

// Numbers at the edge of what the report orders as one packed number (below
// 2^20, not negative), and past it, where every row is compared number by
// number: the cells are those of the ordered query either way.
class BranchListLargeNumbers : public BranchListMixed {
protected:
    void seed(rt::Connection& db) override
    {
        BranchListMixed::seed(db);
        exec(db, u"INSERT INTO organisations (id, branch, subbranch, num, code, shortname, form_recieve) "
                 u"VALUES (10, 1, 3, 1048575, 'край', 'Последний упакованный', 1),"
                 u"(11, 1, 3, 1048574, 'до', 'Перед ним', 1)"_s +
                     QString::fromUtf8(extra));
    }
    const char* extra = "";

    // The report's cells are the ordered query's, among them one ending with cell.
    void expectTheQuerysCells(const QString& cell)
    {
        QStringList expected;
        EXPECT_EQ(cellsOf(reportBesideQuery(expected).sheet(0)), expected);
        EXPECT_EQ(expected.filter(cell).size(), 1);
    }
};

class BranchListPastPacking : public BranchListLargeNumbers {
protected:
    BranchListPastPacking()
    {
        extra = ", (12, 1, 3, 1048576, 'за', 'За пределом', 1), (13, 1, 3, -5, 'минус', 'Отрицательный', 1),"
                "(14, 1, 3, 4611686018427387904, 'много', 'Очень большой', 1)";
    }
};

TEST_F(BranchListLargeNumbers, CellsAreThoseOfTheOrderedQuery)
{
    expectTheQuerysCells(u"t:Перед ним"_s);
}

TEST_F(BranchListPastPacking, CellsAreThoseOfTheOrderedQuery)
{
    expectTheQuerysCells(u"t:Отрицательный"_s);
}

// A register longer than the rows the sheet is filled with at a time while
// it is written, on either engine: sub-branches whose rows run across those
// batches, a branch and a sub-branch without organisations, ties, and names
// the file must escape (markup characters, the format's own _xHHHH_ escape,
// blanks at either end, a line break, an empty name).
class BranchListLong : public ReportBesideQuery {
protected:
    static constexpr int kOrganisations = 2600;

    void seed(rt::Connection& db) override
    {
        exec(db, u"INSERT INTO branches (id, title, code, parent_id) VALUES (1, 'Культура', 1, 0),"
                 u"(2, 'Музеи', 1, 1), (3, 'Библиотеки', 2, 1), (4, 'Здравоохранение', 2, 0),"
                 u"(5, 'Больницы', 1, 4), (6, 'Образование', 3, 0), (7, 'Школы', 1, 6),"
                 u"(8, 'Архивы', 3, 1)"_s);
        exec(db, u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                 u"INSERT INTO organisations (id, branch, subbranch, num, code, shortname, form_recieve) "
                 u"SELECT i, CASE WHEN i %% 5 = 0 THEN 4 ELSE 1 END, "
                 u"CASE WHEN i %% 5 = 0 THEN 5 WHEN i %% 5 < 3 THEN 2 ELSE 3 END, i %% 97, 'к-' || i, "
                 u"CASE i %% 5 WHEN 0 THEN 'Музей <' || i || '> & «Дом» \"x\"' "
                 u"WHEN 1 THEN ' Архив _x0041_ ' || i || ' ' WHEN 2 THEN 'Библиотека\nстрока ' || i "
                 u"WHEN 3 THEN '' ELSE 'Школа № ' || i || ' имени 😀' END, i %% 4 FROM n"_s.arg(kOrganisations)
                     .replace(u"%%"_s, u"%"_s));
    }
};

TEST_P(BranchListLong, CellsAreThoseOfTheOrderedQueryAcrossTheStreamedRows)
{
    QStringList expected;
    rt::xlsx::Workbook wb = reportBesideQuery(expected);
    const rt::xlsx::Worksheet& s = wb.sheet(0);
    EXPECT_EQ(cellsOf(s), expected);
    // Five headings (Культура, Музеи, Библиотеки, Здравоохранение, Больницы)
    // and every organisation; none for Образование, Школы or Архивы.
    EXPECT_EQ(s.lastRow(), unsigned(4 + 5 + kOrganisations));
    for (const QString& title : {u"Образование"_s, u"Школы"_s, u"Архивы"_s})
        EXPECT_TRUE(expected.filter(title).isEmpty()) << title.toStdString();
    for (const QString& cell : {u"t:Музей <5> & «Дом» \"x\""_s, u"t: Архив _x0041_ 1 "_s,
                                u"t:Библиотека\nстрока 2"_s, u"t:Школа № 4 имени 😀"_s})
        EXPECT_EQ(std::count_if(expected.begin(), expected.end(),
                                [&](const QString& c) { return c.endsWith(cell); }),
                  1)
            << cell.toStdString();
}

class EmptyRegister : public ReportTest {};

TEST_P(EmptyRegister, ListByBranchesWritesNothingBelowTheTitleAndIsShown)
{
    useTemplate(u"list.xlsx"_s);
    TDBMod& m = start();
    m.myOrgs->open();
    m.ReportBranchList();
    rt::xlsx::Workbook wb = shown();
    const rt::xlsx::Worksheet& s = wb.sheet(0);
    for (unsigned c = 1; c <= 5; ++c)
        EXPECT_EQ(s.cell(5, c).type, CellType::Empty);
    EXPECT_LE(s.lastRow(), 5u) << "row 5 holds only the template's empty styled cells";
}

TEST_P(BranchList, LibreOfficeReadsTheFilledListWithTheTemplateLook)
{
    LibreOffice lo;
    if (!lo.available())
        GTEST_SKIP() << "LibreOffice is not installed";
    useTemplate(u"list.xlsx"_s);
    TDBMod& m = start();
    m.myOrgs->open();
    m.ReportBranchList();
    ASSERT_EQ(spy.opened.size(), 1);

    const QList<QStringList> sheets = lo.csvSheets(spy.opened[0], {u"Список организаций"_s});
    ASSERT_EQ(sheets.size(), 1);
    const QStringList& rows = sheets[0];
    ASSERT_GE(rows.size(), 16);
    EXPECT_EQ(rows[3], u",Код,Наименование,Форма приема"_s);
    EXPECT_EQ(rows[4], u",,Без отрасли,-"_s);
    EXPECT_EQ(rows[5], u",Культура,,"_s);
    EXPECT_EQ(rows[7], u",01.01-1,Музей истории,1."_s);
    EXPECT_EQ(rows[10], u",01.02-1,Библиотека № 1,2.2"_s);
    EXPECT_EQ(rows[15], u",02.01-1,Городская больница,-"_s);

    // The template's page set-up and title block as LibreOffice reads them.
    const QString fods = QString::fromUtf8(test::readFile(lo.convert(spy.opened[0], u"fods"_s, u".fods"_s)));
    EXPECT_TRUE(fods.contains(u"style:print-orientation=\"portrait\""_s));
    EXPECT_TRUE(fods.contains(u"<table:table-header-rows>"_s)) << "the heading row repeats on every page";
    EXPECT_TRUE(fods.contains(u"table:number-columns-spanned=\"3\""_s)) << "the merged title";
    EXPECT_TRUE(fods.contains(u"fo:font-weight=\"bold\""_s));
}

} // namespace

TALVEN_ON_BOTH_ENGINES(BranchList);
TALVEN_ON_BOTH_ENGINES(EmptyRegister);
TALVEN_ON_BOTH_ENGINES(BranchListLong);
