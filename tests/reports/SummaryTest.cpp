// The summary passport: every figure in its cell of the three sheets, the
// figures compared with a plain walk of the algorithm on a random register,
// figures past their counters, and the list reopened after success and failure.
#include "ReportFixture.h"

#include "reports/summary/SummaryRun.h"
#include "runtime/ui/Dialogs.h"

#include <QDate>
#include <QRandomGenerator>

#include <map>

using rt::xlsx::CellType;

namespace {

// (sheet 1-3, row, column) → what the cell shows: a number, "X", or "" for empty.
using Cells = std::map<std::tuple<int, int, int>, QString>;

Cells filledCells(const rt::xlsx::Workbook& wb)
{
    // The cells the program may write: sheet 1 rows 10-17 columns 3-8, sheet 2
    // rows 6-13 and 21-22 columns 3-12, sheet 3 rows 7-14 columns 3-12.
    Cells out;
    auto take = [&](int sheet, int r1, int r2, int c1, int c2) {
        const rt::xlsx::Worksheet& s = wb.sheet(sheet - 1);
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c) {
                const auto v = s.cell(unsigned(r), unsigned(c));
                out[{sheet, r, c}] = v.type == CellType::Number ? QString::number(qlonglong(v.number))
                                     : v.type == CellType::Text ? v.text
                                                                : QString();
            }
    };
    take(1, 10, 17, 3, 8);
    take(2, 6, 13, 3, 12);
    take(2, 21, 22, 3, 12);
    take(3, 7, 14, 3, 12);
    return out;
}

class Summary : public ReportTest {
protected:
    int year = QDate::currentDate().year();
};

// A small register where each organisation shows one rule.
class SummarySmall : public Summary {
protected:
    void seed(rt::Connection& db) override
    {
        exec(db, u"INSERT INTO organisations (id, shortname, ownership, profile, storage, arch_staff, "
                 u"date_nomenclature, date_instruction, date_movement) VALUES "
                 u"(1, 'А', 4, 2, 1, 2, 2010, NULL, 2015),"
                 u"(2, 'Б', 1, 3, 0, 1, NULL, 2012, NULL),"
                 u"(3, 'В', 4, 5, 2, 4, 2001, 2002, 2003),"
                 u"(4, 'Г', 2, 4, NULL, NULL, NULL, NULL, NULL)"_s); // no documents at all
        const QString y = QString::number(QDate::currentDate().year());
        exec(db, u"INSERT INTO documents (org_id, doctype, total, date_s, date_e, epmk_total, epmk_date_s, "
                 u"epmk_date_e, stored_overdue, units_per_year) VALUES "
                 u"(1, 1, 100, 1950, 1990, 50, 1960, 1980, 3, 10),"
                 u"(1, 2, 40, NULL, NULL, 30, NULL, NULL, NULL, NULL),"
                 // two rows of one type; empty dates neither lower nor raise a year
                 u"(1, 4, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
                 u"(1, 4, 2, 1970, NULL, NULL, NULL, NULL, NULL, NULL),"
                 u"(1, 7, 5, "_s +
                     y + u", "_s + y +
                     u", NULL, NULL, NULL, NULL, NULL),"
                     // types that reach no cell
                     u"(1, 0, 999, 1000, 3000, 999, 1000, 3000, 999, 999),"
                     u"(1, NULL, 999, 1000, 3000, 999, 1000, 3000, 999, 999),"
                     u"(1, 9, 999, 1000, 3000, 999, 1000, 3000, 999, 999),"
                     u"(2, 3, 7, 2000, 2001, NULL, NULL, NULL, NULL, NULL),"
                     u"(3, 2, 11, NULL, NULL, 6, NULL, NULL, NULL, NULL),"
                     u"(3, 1, 8, 1999, NULL, NULL, NULL, NULL, NULL, NULL),"
                     u"(99, 1, 5000, 1000, 3000, 0, NULL, NULL, NULL, NULL)"_s); // no such organisation
    }
};

TEST_P(SummarySmall, EveryFigureLandsInItsCell)
{
    useTemplate(u"summary.xlsx"_s);
    TDBMod& m = start();
    m.myOrgs->open();
    m.ReportSummary();
    const QString Y = QString::number(year);
    rt::xlsx::Workbook wb = shown();
    const Cells got = filledCells(wb);

    Cells want;
    auto row = [&](int sheet, int r, int c1, const QStringList& values) {
        for (int i = 0; i < values.size(); ++i)
            want[{sheet, r, c1 + i}] = values[i];
    };
    // Sheet 1: organisations, with nomenclature, instruction, storage, staff, movement.
    row(1, 10, 3, {u"4"_s, u"2"_s, u"2"_s, u"2"_s, u"7"_s, u"2"_s});
    row(1, 11, 3, {u"2"_s, u"2"_s, u"1"_s, u"2"_s, u"6"_s, u"2"_s}); // ownership 4
    row(1, 12, 3, {u"1"_s, u"1"_s, u"0"_s, u"1"_s, u"2"_s, u"1"_s}); // profile 2
    row(1, 13, 3, {u"1"_s, u"1"_s, u"0"_s, u"1"_s, u"2"_s, u"1"_s}); // both
    row(1, 14, 3, {u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"1"_s, u"0"_s}); // profile 3
    row(1, 15, 3, {u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}); // an empty set writes 0
    row(1, 16, 3, {u"1"_s, u"X"_s, u"X"_s, u"0"_s, u"0"_s, u"X"_s}); // profile 4
    row(1, 17, 3, {u"1"_s, u"X"_s, u"X"_s, u"1"_s, u"4"_s, u"X"_s}); // profile 5
    // Sheet 2: type 1 total, first, last, inventoried, its first, last, overdue;
    // type 2 total, inventoried; type 1 per year. A first year equal to this year is 0.
    row(2, 6, 3,
        {u"108"_s, u"1950"_s, u"1990"_s, u"50"_s, u"1960"_s, u"1980"_s, u"3"_s, u"51"_s, u"36"_s, u"10"_s});
    row(2, 7, 3,
        {u"108"_s, u"1950"_s, u"1990"_s, u"50"_s, u"1960"_s, u"1980"_s, u"3"_s, u"51"_s, u"36"_s, u"10"_s});
    row(2, 8, 3,
        {u"100"_s, u"1950"_s, u"1990"_s, u"50"_s, u"1960"_s, u"1980"_s, u"3"_s, u"40"_s, u"30"_s, u"10"_s});
    row(2, 9, 3,
        {u"100"_s, u"1950"_s, u"1990"_s, u"50"_s, u"1960"_s, u"1980"_s, u"3"_s, u"40"_s, u"30"_s, u"10"_s});
    row(2, 10, 3, {u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s});
    row(2, 11, 3, {u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s});
    row(2, 12, 3, {u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s});
    // Set 8 writes columns 10 and 11 only; the rest is the template's.
    row(2, 13, 3, {u"X"_s, u"X"_s, u"X"_s, u"X"_s, u"X"_s, u"X"_s, u"X"_s, u"11"_s, u"6"_s, u"X"_s});
    // Detailed rows: rows, with storage, staff, total, first, last, inventoried,
    // its first, last, overdue; first years as they stand.
    const QStringList none{u"0"_s, u"0"_s, u"0"_s, u"0"_s, Y, u"0"_s, u"0"_s, Y, u"0"_s, u"0"_s};
    row(2, 21, 3, {u"1"_s, u"1"_s, u"2"_s, u"5"_s, Y, Y, u"0"_s, Y, u"0"_s, u"0"_s}); // type 7, all
    row(2, 22, 3, {u"1"_s, u"1"_s, u"2"_s, u"5"_s, Y, Y, u"0"_s, Y, u"0"_s, u"0"_s}); // type 7, ownership 4
    row(3, 7, 3, {u"1"_s, u"0"_s, u"1"_s, u"7"_s, u"2000"_s, u"2001"_s, u"0"_s, Y, u"0"_s, u"0"_s}); // type 3
    row(3, 8, 3, none);
    row(3, 9, 3,
        {u"2"_s, u"2"_s, u"4"_s, u"3"_s, u"1970"_s, u"0"_s, u"0"_s, Y, u"0"_s, u"0"_s}); // type 4, twice
    row(3, 10, 3, {u"2"_s, u"2"_s, u"4"_s, u"3"_s, u"1970"_s, u"0"_s, u"0"_s, Y, u"0"_s, u"0"_s});
    for (int r : {11, 12, 13, 14})
        row(3, r, 3, none); // types 5 and 6: no rows

    for (const auto& [cell, value] : want) {
        const auto [sheet, r, c] = cell;
        EXPECT_EQ(got.at(cell), value) << "sheet " << sheet << " row " << r << " column " << c;
    }
    EXPECT_EQ(wb.sheet(0).cell(10, 3).type, CellType::Number) << "figures are numbers";
    // The template's captions stay.
    EXPECT_EQ(wb.sheet(0).cell(10, 2).text, u"Всего организаций"_s);
    EXPECT_EQ(wb.sheet(2).cell(7, 1).text, u"Кинодокументы"_s);

    // The list is open again, unfiltered, on its first row, with its documents.
    EXPECT_TRUE(m.myOrgs->isOpen());
    EXPECT_EQ(m.myOrgs->filter(), QString());
    EXPECT_EQ(m.myOrgs->recordCount(), 4);
    EXPECT_EQ(m.myOrgs->currentRow(), 0);
    EXPECT_TRUE(m.myDocs->isOpen());
}

TEST_P(SummarySmall, FilterInForceBeforeIsGoneAfterwards)
{
    useTemplate(u"summary.xlsx"_s);
    TDBMod& m = start();
    m.myOrgs->open();
    m.myOrgs->setFilter(u"ownership = 1"_s);
    m.ReportSummary();
    EXPECT_EQ(m.myOrgs->filter(), QString());
    EXPECT_EQ(m.myOrgs->recordCount(), 4);
    // The report counted the whole register, not the filtered list.
    EXPECT_EQ(shown().sheet(0).cell(10, 3).number, 4);
}

TEST_P(SummarySmall, FailuresReopenTheListAsItWas)
{
    struct Case {
        const char* label;
        std::function<void(TDBMod&, test::OpenerSpy&)> breakIt;
        bool listTouched;
    };
    const Case cases[] = {
        {"no template", [](TDBMod&, test::OpenerSpy&) { QFile::remove(u"summary.xlsx"_s); }, false},
        {"a template of two sheets",
         [](TDBMod&, test::OpenerSpy&) {
             QFile::remove(u"summary.xlsx"_s);
             QFile::copy(QStringLiteral(TALVEN_TEMPLATES_DIR "/list.xlsx"), u"summary.xlsx"_s);
         },
         false},
        {"documents unreadable",
         [](TDBMod& m, test::OpenerSpy&) { m.myServer.exec(u"ALTER TABLE documents RENAME TO gone"_s); },
         true},
        {"the workbook cannot be shown", [](TDBMod&, test::OpenerSpy& spy) { spy.works = false; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        useTemplate(u"summary.xlsx"_s);
        TDBMod& m = start();
        m.myOrgs->open();
        m.myOrgs->setFilter(u"ownership = 4"_s);
        m.myOrgs->last();
        c.breakIt(m, spy);
        EXPECT_THROW(m.ReportSummary(), rt::Error);
        EXPECT_TRUE(m.myOrgs->isOpen());
        EXPECT_EQ(m.myOrgs->filter(), u"ownership = 4"_s);
        EXPECT_EQ(m.myOrgs->recordCount(), 2);
        EXPECT_EQ(m.myOrgs->currentRow(), c.listTouched ? 0 : 1) << "untouched before the template is read";
        mod.reset(); // closes the connection
        QFile::remove(u"summary.xlsx"_s);
        spy.works = true;
        for (const QString& f : std::as_const(spy.opened))
            QFile::remove(f);
        spy.opened.clear();
        // Each case on a fresh register.
        reg.reset();
        QFile::remove(work.file(u"talvendata.sdb"_s));
        reg.emplace(engine(), work, [this](rt::Connection& db) { seed(db); });
    }
}

// Figures past their counters are written whole, and the user is told where.
class SummaryOverflow : public Summary {
protected:
    void seed(rt::Connection& db) override
    {
        exec(db, u"INSERT INTO organisations (id, shortname, arch_staff, profile) VALUES "
                 u"(1, 'А', 70000, 2), (2, 'Б', -3, 3)"_s);
        exec(db, u"INSERT INTO documents (org_id, doctype, total) VALUES (1, 1, 2147483647), (1, 1, 1)"_s);
    }
};

TEST_P(SummaryOverflow, IsWrittenWholeAndShownInAWarning)
{
    useTemplate(u"summary.xlsx"_s);
    TDBMod& m = start();
    rt::DialogScript script;
    script.answerMessage(rt::MsgButton::Ok);
    m.ReportSummary();

    rt::xlsx::Workbook wb = shown();
    EXPECT_EQ(wb.sheet(0).cell(10, 7).number, 69997);
    EXPECT_EQ(wb.sheet(0).cell(12, 7).number, 70000);
    EXPECT_EQ(wb.sheet(0).cell(14, 7).number, -3);
    EXPECT_EQ(wb.sheet(1).cell(6, 3).number, 2147483648.0);
    ASSERT_EQ(script.messages().size(), 1);
    const rt::ShownMessage& msg = script.messages()[0];
    EXPECT_EQ(msg.caption, u"Сводный паспорт"_s);
    EXPECT_EQ(msg.icon, rt::MsgIcon::Warning);
    EXPECT_TRUE(msg.text.contains(u"лист 1, строка 10, столбец 7: 69997"_s)) << msg.text.toStdString();
    EXPECT_TRUE(msg.text.contains(u"лист 1, строка 14, столбец 7: -3"_s));
    EXPECT_TRUE(msg.text.contains(u"лист 2, строка 6, столбец 3: 2147483648"_s));
    EXPECT_FALSE(msg.text.contains(u"строка 11"_s)) << "nothing else is reported";
}

// ---- a random register against a plain walk of the algorithm --------------------

class SummaryRandom : public Summary {
protected:
    void seed(rt::Connection& db) override
    {
        exec(db, u"BEGIN"_s);
        QRandomGenerator rng(20261224);
        auto maybe = [&](int percentEmpty, auto value) -> QVariant {
            return int(rng.bounded(100)) < percentEmpty ? QVariant() : QVariant(qlonglong(value()));
        };
        rt::Statement org(db, u"INSERT INTO organisations (id, shortname, ownership, profile, storage, "
                              u"arch_staff, date_nomenclature, date_instruction, date_movement) "
                              u"VALUES (?1, 'о', ?2, ?3, ?4, ?5, ?6, ?7, ?8)"_s);
        rt::Statement doc(db, u"INSERT INTO documents (org_id, doctype, total, date_s, date_e, epmk_total, "
                              u"epmk_date_s, epmk_date_e, stored_overdue, units_per_year) "
                              u"VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"_s);
        const int thisYear = QDate::currentDate().year();
        auto year = [&] {
            return rng.bounded(10) == 0 ? thisYear : 1900 + int(rng.bounded(thisYear - 1900 + 5));
        };
        for (int id = 1; id <= 400; ++id) {
            org.reset();
            org.bind(1, qlonglong(id));
            org.bind(2, maybe(5, [&] { return 1 + rng.bounded(4); }));
            org.bind(3, maybe(5, [&] { return 1 + rng.bounded(5); }));
            org.bind(4, maybe(20, [&] { return rng.bounded(10); }));
            org.bind(5, maybe(20, [&] { return rng.bounded(6); }));
            org.bind(6, maybe(40, year));
            org.bind(7, maybe(40, year));
            org.bind(8, maybe(40, year));
            org.exec();
            const int docs = int(rng.bounded(6));
            for (int d = 0; d < docs; ++d) {
                doc.reset();
                doc.bind(1, qlonglong(rng.bounded(20) == 0 ? 1000 + id : id)); // some orphans
                doc.bind(2, maybe(5, [&] { return rng.bounded(16); }));
                doc.bind(3, maybe(10, [&] { return rng.bounded(5000); }));
                doc.bind(4, maybe(30, year));
                doc.bind(5, maybe(30, year));
                doc.bind(6, maybe(30, [&] { return rng.bounded(3000); }));
                doc.bind(7, maybe(30, year));
                doc.bind(8, maybe(30, year));
                doc.bind(9, maybe(50, [&] { return rng.bounded(100); }));
                doc.bind(10, maybe(50, [&] { return rng.bounded(100); }));
                doc.exec();
            }
        }
        exec(db, u"COMMIT"_s);
    }

    // The algorithm as written: each set's organisations one by one, each
    // organisation's documents read anew, with counters that cannot overflow.
    Cells walk(rt::Connection& db)
    {
        Cells out;
        auto put = [&](int sheet, int r, int c, qlonglong v) { out[{sheet, r, c}] = QString::number(v); };
        const QStringList& conditions = reports::summaryConditions();
        rt::Statement docs(db,
                           u"SELECT doctype, total, date_s, date_e, epmk_total, epmk_date_s, epmk_date_e, "
                           u"stored_overdue, units_per_year FROM documents WHERE org_id = ?1"_s);
        for (int N = 1; N <= 8; ++N) {
            qlonglong orgs = 0, nom = 0, instr = 0, storage = 0, staff = 0, movement = 0;
            struct T {
                qlonglong rows = 0, rowsStorage = 0, rowStaff = 0, total = 0, first = 0, last = 0, inv = 0,
                          invFirst = 0, invLast = 0, overdue = 0, perYear = 0;
            } t[8];
            for (T& x : t)
                x.first = x.invFirst = year;
            const QString where = conditions[N - 1].isEmpty() ? QString() : u" WHERE "_s + conditions[N - 1];
            rt::Statement set(db, u"SELECT id, storage, arch_staff, date_nomenclature, date_instruction, "
                                  u"date_movement FROM organisations"_s +
                                      where);
            auto empty = [](const QVariant& v) { return !v.isValid(); };
            while (set.step()) {
                ++orgs;
                nom += !empty(set.value(3));
                instr += !empty(set.value(4));
                const bool st = rt::asInt(set.value(1)) > 0;
                storage += st;
                const qlonglong s = rt::asInt(set.value(2));
                staff += s;
                movement += !empty(set.value(5));
                docs.reset();
                docs.bind(1, set.value(0));
                while (docs.step()) {
                    if (empty(docs.value(0)))
                        continue;
                    const qlonglong k = rt::asInt(docs.value(0));
                    if (k < 1 || k > 7)
                        continue;
                    T& x = t[k];
                    auto v = [&](int column) { return docs.value(column); };
                    ++x.rows;
                    x.rowsStorage += st;
                    x.rowStaff += s;
                    x.total += rt::asInt(v(1));
                    x.inv += rt::asInt(v(4));
                    x.overdue += rt::asInt(v(7));
                    x.perYear += rt::asInt(v(8));
                    if (!empty(v(2)) && rt::asInt(v(2)) < x.first)
                        x.first = rt::asInt(v(2));
                    if (rt::asInt(v(3)) > x.last)
                        x.last = rt::asInt(v(3));
                    if (!empty(v(5)) && rt::asInt(v(5)) < x.invFirst)
                        x.invFirst = rt::asInt(v(5));
                    if (rt::asInt(v(6)) > x.invLast)
                        x.invLast = rt::asInt(v(6));
                }
            }
            const int r1 = N + 9, r2 = N + 5;
            put(1, r1, 3, orgs);
            put(1, r1, 4, nom);
            put(1, r1, 5, instr);
            put(1, r1, 6, storage);
            put(1, r1, 7, staff);
            put(1, r1, 8, movement);
            auto zeroIfNow = [&](qlonglong y) { return y == year ? 0 : y; };
            if (N <= 7) {
                put(2, r2, 3, t[1].total);
                put(2, r2, 4, zeroIfNow(t[1].first));
                put(2, r2, 5, t[1].last);
                put(2, r2, 6, t[1].inv);
                put(2, r2, 7, zeroIfNow(t[1].invFirst));
                put(2, r2, 8, t[1].invLast);
                put(2, r2, 9, t[1].overdue);
                put(2, r2, 12, t[1].perYear);
            } else {
                for (int c : {3, 4, 5, 6, 7, 8, 9, 12})
                    out[{2, r2, c}] = u"X"_s; // the template's
            }
            put(2, r2, 10, t[2].total);
            put(2, r2, 11, t[2].inv);
            if (N <= 2) {
                const std::pair<int, std::pair<int, int>> places[] = {
                    {7, {2, N + 20}}, {3, {3, N + 6}}, {4, {3, N + 8}}, {5, {3, N + 10}}, {6, {3, N + 12}}};
                for (const auto& [k, at] : places) {
                    const T& x = t[k];
                    const qlonglong values[] = {x.rows, x.rowsStorage, x.rowStaff, x.total,   x.first,
                                                x.last, x.inv,         x.invFirst, x.invLast, x.overdue};
                    for (int c = 0; c < 10; ++c)
                        put(at.first, at.second, 3 + c, values[c]);
                }
            }
            if (N >= 7)
                for (int c : {4, 5, 8})
                    out[{1, r1, c}] = u"X"_s;
        }
        return out;
    }
};

TEST_P(SummaryRandom, FiguresAreThoseOfThePlainWalk)
{
    useTemplate(u"summary.xlsx"_s);
    TDBMod& m = start();
    m.myOrgs->open();
    const Cells expected = walk(m.myServer);
    m.ReportSummary();
    const Cells got = filledCells(shown());
    int compared = 0;
    for (const auto& [cell, value] : expected) {
        const auto [sheet, r, c] = cell;
        EXPECT_EQ(got.at(cell), value) << "sheet " << sheet << " row " << r << " column " << c;
        ++compared;
    }
    EXPECT_EQ(compared, 8 * 6 + 8 * 10 + 2 * 10 + 8 * 10);
    // The register is varied enough to mean something.
    EXPECT_NE(expected.at({1, 17, 3}), u"0"_s);
    EXPECT_NE(expected.at({2, 21, 3}), u"0"_s);
}

TEST_P(SummarySmall, LibreOfficeReadsEveryFigureWithTheTemplateLook)
{
    LibreOffice lo;
    if (!lo.available())
        GTEST_SKIP() << "LibreOffice is not installed";
    useTemplate(u"summary.xlsx"_s);
    TDBMod& m = start();
    m.ReportSummary();
    ASSERT_EQ(spy.opened.size(), 1);
    const Cells cells = filledCells(shown());

    rt::xlsx::Workbook wb = shown();
    QStringList names;
    for (int i = 0; i < 3; ++i)
        names << wb.sheet(i).name();
    const QList<QStringList> sheets = lo.csvSheets(spy.opened[0], names);
    ASSERT_EQ(sheets.size(), 3);
    for (const auto& [cell, value] : cells) {
        const auto [sheet, r, c] = cell;
        const QStringList& rows = sheets[sheet - 1];
        ASSERT_LT(r - 1, rows.size());
        // Captions hold commas only in quoted cells left of column 3 or on other rows.
        QStringList fields;
        QString field;
        bool quoted = false;
        for (QChar ch : rows[r - 1]) {
            if (ch == u'"')
                quoted = !quoted;
            else if (ch == u',' && !quoted) {
                fields << field;
                field.clear();
            } else
                field += ch;
        }
        fields << field;
        ASSERT_LT(c - 1, fields.size());
        EXPECT_EQ(fields[c - 1], value) << "sheet " << sheet << " row " << r << " column " << c;
    }
    const QString fods = QString::fromUtf8(test::readFile(lo.convert(spy.opened[0], u"fods"_s, u".fods"_s)));
    EXPECT_TRUE(fods.contains(u"style:print-orientation=\"landscape\""_s));
    EXPECT_FALSE(fods.contains(u"style:print-orientation=\"portrait\""_s));
    EXPECT_TRUE(fods.contains(u"Из них имеют утвержденные"_s));
}

} // namespace

TALVEN_ON_BOTH_ENGINES(SummarySmall);
TALVEN_ON_BOTH_ENGINES(SummaryOverflow);
TALVEN_ON_BOTH_ENGINES(SummaryRandom);
