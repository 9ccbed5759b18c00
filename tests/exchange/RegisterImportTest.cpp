// A register workbook taken into a register: the round trip gives the same
// register, every row that cannot be taken is listed with its sheet, row and
// reason while nothing is written, the import is all or nothing, and hostile
// files are refused within bounded time and memory.

#include "ExchangeFixture.h"

#include "../xlsx/ZipTestUtil.h"
#include "data/ChangeLog.h"
#include "data/NameFolds.h"
#include "data/exchange/RegisterImport.h"
#include "data/exchange/RegisterWorkbook.h"
#include "runtime/core/Error.h"
#include "runtime/core/Progress.h"
#include "runtime/xlsx/Workbook.h"

#include <QElapsedTimer>
#include <QProcess>

#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every sheet of a workbook as rows of texts (numbers in their shortest form).
QList<QStringList> cells(const QString& path)
{
    QList<QStringList> all;
    rt::xlsx::Workbook book = rt::xlsx::Workbook::open(path);
    for (int i = 0; i < book.sheetCount(); ++i) {
        const rt::xlsx::Worksheet& s = book.sheet(i);
        for (unsigned r = 1; r <= s.lastRow(); ++r) {
            QStringList row{s.name()};
            for (unsigned c = 1; c <= 40; ++c) {
                const rt::xlsx::CellValue v = s.cell(r, c);
                row << (v.type == rt::xlsx::CellType::Number ? QString::number(v.number, 'g', 15) : v.text);
            }
            all << row;
        }
    }
    return all;
}

class RegisterImportTest : public ExchangeTest {
protected:
    qlonglong rows(rt::Connection& c, const QString& table)
    {
        rt::Statement st(c, u"SELECT COUNT(*) FROM "_s + table);
        st.step();
        return st.int64(0);
    }
    QList<qlonglong> counts(rt::Connection& c)
    {
        QList<qlonglong> n;
        for (const QString& t : exchange::registerSheetNames())
            n << rows(c, t);
        return n;
    }

    QString exported()
    {
        const QString path = dir.filePath(u"a.xlsx"_s);
        exchange::exportRegisterWorkbook(db, path);
        return path;
    }
};

TEST_P(RegisterImportTest, RoundTripGivesTheSameRegister)
{
    openTarget();
    const QString a = exported();
    exchange::RegisterImport import(target);
    const exchange::ImportPlan plan = import.check(a);
    ASSERT_TRUE(plan.problems.isEmpty()) << exchange::problemText(plan.problems.constFirst()).toStdString();
    EXPECT_EQ(plan.newOrganisations, 6);
    EXPECT_EQ(plan.updatedOrganisations, 0);
    EXPECT_EQ(plan.newBranches, 2);
    EXPECT_EQ(plan.newSupervisors, 1);
    EXPECT_EQ(plan.detailRows.value(u"names"_s), 2);
    EXPECT_EQ(plan.detailRows.value(u"seminars"_s), 1);
    EXPECT_EQ(counts(target), (QList<qlonglong>{0, 0, 0, 0, 0, 0, 0, 0})) << "the check writes nothing";
    import.run();

    const QString b = dir.filePath(u"b.xlsx"_s);
    exchange::exportRegisterWorkbook(target, b);
    EXPECT_EQ(cells(b), cells(a));

    // The same workbook again: the organisations are the same ones, their
    // detail rows are not added twice.
    exchange::RegisterImport again(target);
    const exchange::ImportPlan second = again.check(a);
    ASSERT_TRUE(second.problems.isEmpty());
    // The two sharing a code are told apart by name; the one without a code
    // has nothing to be matched by and comes again.
    EXPECT_EQ(second.updatedOrganisations, 5);
    EXPECT_EQ(second.newOrganisations, 1);
    const QList<qlonglong> before = counts(target);
    again.run();
    QList<qlonglong> expected = before;
    expected[0] += 1;
    EXPECT_EQ(counts(target), expected);
}

TEST_P(RegisterImportTest, ATakenCodeIsNumberedAgainInItsSubbranch)
{
    openTarget();
    const QString a = exported();
    target.exec(u"INSERT INTO branches (title, code, parent_id) VALUES ('Органы власти', 1, 0)"_s);
    target.exec(u"INSERT INTO branches (title, code, parent_id) SELECT 'ОМСУ', 3, id FROM branches"_s);
    target.exec(
        u"INSERT INTO organisations (branch, subbranch, num, code, shortname) SELECT parent_id, id, 4, "
        "'01.03-1', 'Совсем другая организация' FROM branches WHERE parent_id <> 0"_s);
    exchange::RegisterImport import(target);
    ASSERT_TRUE(import.check(a).problems.isEmpty());
    import.run();
    rt::Statement st(
        target, u"SELECT code, num FROM organisations WHERE shortname = 'Дума муниципального образования "
                "«Карагай»'"_s);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), u"01.03-5"_s);
    EXPECT_EQ(st.int64(1), 5);
    rt::Statement names(target, u"SELECT COUNT(*) FROM names n JOIN organisations o ON o.id = n.org_id "
                                "WHERE o.code = '01.03-5'"_s);
    names.step();
    EXPECT_EQ(names.int64(0), 2) << "its former names followed it";
}

struct BadRow {
    const char* name;
    const char* sheet;
    unsigned row, column; // the cell changed
    std::function<void(rt::xlsx::Worksheet&, unsigned, unsigned)> change;
    QString problem;
};

class RegisterImportRefusals : public RegisterImportTest {};

TEST_P(RegisterImportRefusals, EveryBadRowIsListedAndNothingIsWritten)
{
    openTarget();
    const auto text = [](const QString& t) {
        return [t](rt::xlsx::Worksheet& s, unsigned r, unsigned c) { s.setText(r, c, t); };
    };
    const auto number = [](double v) {
        return [v](rt::xlsx::Worksheet& s, unsigned r, unsigned c) { s.setNumber(r, c, v); };
    };
    const auto empty = [](rt::xlsx::Worksheet& s, unsigned r, unsigned c) { s.clear(r, c); };
    // organisations: 1 code, 2 branch, 5 shortname, 7 date_of_origin, 8 ownership, 16 kurator, 36
    // fire_signals
    const BadRow cases[] = {
        {"code outside its list", "organisations", 3, 8, number(7),
         u"лист organisations, строка 3: в столбце ownership код «7» не входит в его список"_s},
        {"required field empty", "organisations", 2, 5, empty,
         u"лист organisations, строка 2: не заполнен столбец shortname"_s},
        {"date that is not one", "organisations", 4, 7, text(u"31.02.1990"_s),
         u"лист organisations, строка 4: в столбце date_of_origin не дата: «31.02.1990»"_s},
        {"unknown branch", "organisations", 2, 2, text(u"42"_s),
         u"лист organisations, строка 2: неизвестная отрасль «42»"_s},
        {"unknown supervisor", "organisations", 2, 16, text(u"Никто"_s),
         u"лист organisations, строка 2: неизвестный куратор «Никто»"_s},
        {"flag other than 0 or 1", "organisations", 5, 36, number(2),
         u"лист organisations, строка 5: в столбце fire_signals должно быть 0 или 1, а не «2»"_s},
        {"count that is not a number", "documents", 2, 3, text(u"сто"_s),
         u"лист documents, строка 2: в столбце total не целое число: «сто»"_s},
        {"detail row without its organisation", "names", 3, 1, text(u"99.99-1"_s),
         u"лист names, строка 3: нет организации с кодом «99.99-1»"_s},
        {"unknown column after a gap", "losses", 1, 9, text(u"colour"_s),
         u"лист losses, строка 1: неизвестный столбец «colour»"_s},
    };
    const QString good = exported();
    for (const BadRow& c : cases) {
        rt::xlsx::Workbook book = rt::xlsx::Workbook::open(good);
        for (int i = 0; i < book.sheetCount(); ++i)
            if (book.sheet(i).name() == QString::fromLatin1(c.sheet))
                c.change(book.sheet(i), c.row, c.column);
        const QString bad = dir.filePath(u"bad.xlsx"_s);
        book.save(bad);

        exchange::RegisterImport import(target);
        const exchange::ImportPlan plan = import.check(bad);
        QStringList texts;
        for (const exchange::ImportProblem& p : plan.problems)
            texts << exchange::problemText(p);
        EXPECT_EQ(texts, QStringList{c.problem}) << c.name;
        EXPECT_THROW(import.run(), rt::Error) << c.name;
        EXPECT_EQ(counts(target), (QList<qlonglong>{0, 0, 0, 0, 0, 0, 0, 0})) << c.name;
    }
}

// The check's counts are what the run does, on rows the matching can get
// wrong: codes shared in the file and in the register, the same name twice
// under one code, a code taken by another organisation, no code at all;
// with the change log on, what it logs is what the run did.
class RegisterImportPlans : public RegisterImportTest {
protected:
    void planIsWhatTheRunDoes(bool logged)
    {
        openTarget();
        if (logged)
            data::createChangeLog(target);
        {
            exchange::RegisterImport first(target);
            ASSERT_TRUE(first.check(exported()).problems.isEmpty());
            first.run();
        }
        // The register gains a second "Школа № 1" under its code and an
        // organisation holding a code the file gives to another; the file
        // gains two more rows of "Школа № 1" under that code, with a former
        // name each.
        target.exec(u"INSERT INTO organisations (branch, subbranch, num, code, shortname) SELECT branch, "
                    "subbranch, 9, code, shortname FROM organisations WHERE shortname = 'Школа № 1'"_s);
        target.exec(u"UPDATE organisations SET shortname = 'Другая дума' WHERE code = '01.03-2'"_s);
        for (int i = 0; i < 2; ++i) {
            const qlonglong extra = addOrganisation(u"01.03-9"_s, u"школа  №  1"_s);
            exec(u"INSERT INTO names (org_id, fullname, date_s) VALUES (?, 'Начальная школа', '1930')"_s,
                 {extra});
        }
        const qlonglong lastEntry = logged ? maxId(u"change_log"_s) : 0;

        exchange::RegisterImport import(target);
        const exchange::ImportPlan plan = import.check(exported());
        ASSERT_TRUE(plan.problems.isEmpty())
            << exchange::problemText(plan.problems.constFirst()).toStdString();
        // duma, twinA, twinB, hostile, and the register's second "Школа №
        // 1"; new: the one without a code, the council whose code is taken
        // now, the third "Школа № 1".
        EXPECT_EQ(plan.updatedOrganisations, 5);
        EXPECT_EQ(plan.newOrganisations, 3);
        const qlonglong orgs = rows(target, u"organisations"_s);
        const qlonglong names = rows(target, u"names"_s);
        const qlonglong firstNew = maxId(u"organisations"_s) + 1;
        const exchange::ImportPlan did = import.run();
        EXPECT_EQ(did.updatedOrganisations, plan.updatedOrganisations);
        EXPECT_EQ(did.newOrganisations, plan.newOrganisations);
        EXPECT_EQ(did.detailRows, plan.detailRows);
        EXPECT_EQ(rows(target, u"organisations"_s), orgs + plan.newOrganisations);
        EXPECT_EQ(rows(target, u"names"_s), names + plan.detailRows.value(u"names"_s));
        if (!logged)
            return;
        // Every row the run added is logged as inserted, the register's
        // second "Школа № 1" as changed, no row the run left as it was.
        rt::Statement st(target,
                         u"SELECT table_name, kind, COUNT(DISTINCT row_id) FROM change_log WHERE id > ? "
                         "GROUP BY table_name, kind"_s);
        st.bind(1, lastEntry);
        QStringList groups;
        while (st.step())
            groups << u"%1 %2 %3"_s.arg(st.text(0)).arg(st.int64(1)).arg(st.int64(2));
        QStringList expected{u"organisations 1 3"_s, u"organisations 2 1"_s};
        for (auto it = plan.detailRows.cbegin(); it != plan.detailRows.cend(); ++it)
            if (it.value() > 0)
                expected << u"%1 1 %2"_s.arg(it.key()).arg(it.value());
        groups.sort();
        expected.sort();
        EXPECT_EQ(groups, expected);
        rt::Statement added(target, u"SELECT MIN(row_id), MAX(row_id) FROM change_log WHERE id > ? AND "
                                    "table_name = 'organisations' AND kind = 1"_s);
        added.bind(1, lastEntry);
        ASSERT_TRUE(added.step());
        EXPECT_EQ(added.int64(0), firstNew);
        EXPECT_EQ(added.int64(1), firstNew + 2);
    }
    qlonglong maxId(const QString& table)
    {
        rt::Statement st(target, u"SELECT COALESCE(MAX(id), 0) FROM "_s + table);
        st.step();
        return st.int64(0);
    }
};

TEST_P(RegisterImportPlans, ThePlanIsWhatTheRunDoes)
{
    planIsWhatTheRunDoes(false);
}

TEST_P(RegisterImportPlans, ThePlanIsWhatTheRunDoesWithTheChangeLog)
{
    planIsWhatTheRunDoes(true);
}

// Where the register keeps a change log, the import's inserts and changes are
// in it, one entry a field, written with them.
TEST_P(RegisterImportTest, TheImportIsInTheChangeLog)
{
    openTarget();
    data::createChangeLog(target);
    const QString a = exported();
    {
        exchange::RegisterImport first(target);
        ASSERT_TRUE(first.check(a).problems.isEmpty());
        first.run();
    }
    const auto entries = [&](const QString& table, int kind) {
        rt::Statement st(target,
                         u"SELECT COUNT(*), COUNT(DISTINCT row_id) FROM change_log WHERE table_name = ? "
                         "AND kind = ?"_s);
        st.bind(1, table).bind(2, kind);
        st.step();
        return std::pair{st.int64(0), st.int64(1)};
    };
    const int insert = int(data::ChangeKind::Insert), update = int(data::ChangeKind::Update);
    EXPECT_EQ(entries(u"organisations"_s, insert).second, 6);
    EXPECT_EQ(entries(u"names"_s, insert), (std::pair<qlonglong, qlonglong>{5, 2})) << "fullname, dates";
    EXPECT_EQ(entries(u"branches"_s, insert).second, 2);
    EXPECT_EQ(entries(u"supervisors"_s, insert).second, 1);
    EXPECT_EQ(entries(u"seminars"_s, insert).second, 1);
    rt::Statement named(target, u"SELECT org_code, org_name, label, new_value FROM change_log WHERE "
                                "table_name = 'names' AND field = 'fullname' AND new_value = 'Исполком'"_s);
    ASSERT_TRUE(named.step());
    EXPECT_EQ(named.text(0), u"01.03-1"_s);
    EXPECT_EQ(named.text(1), u"Дума муниципального образования «Карагай»"_s);

    // The same workbook with one address changed: one entry, old and new.
    exec(u"UPDATE organisations SET address = 'ул. Мира, 2' WHERE id = ?"_s, {duma});
    exchange::RegisterImport again(target);
    ASSERT_TRUE(again.check(exported()).problems.isEmpty());
    again.run();
    EXPECT_EQ(entries(u"organisations"_s, update).first, 1);
    rt::Statement changed(target, u"SELECT field, old_value, new_value FROM change_log WHERE kind = ?"_s);
    changed.bind(1, update);
    ASSERT_TRUE(changed.step());
    EXPECT_EQ(changed.text(0), u"address"_s);
    EXPECT_EQ(changed.text(1), u"ул. Ленина, 1, Пермь"_s);
    EXPECT_EQ(changed.text(2), u"ул. Мира, 2"_s);
}

// The import logs the rows it inserts in bulk; its entries are those of the
// same rows logged one by one, as a post logs a row it inserts: the same
// fields, texts, labels and organisations (a real number, a zero, a memo
// with a line break among them).
TEST_P(RegisterImportTest, EachRowIsLoggedAsAPostWouldLogIt)
{
    exec(u"UPDATE organisations SET arch_area = 12.5, arch_staff = 0, notes = 'две\nстроки' WHERE id = ?"_s,
         {duma});
    openTarget();
    data::createChangeLog(target);
    exchange::RegisterImport import(target);
    ASSERT_TRUE(import.check(exported()).problems.isEmpty());
    import.run();
    const auto entries = [&] {
        QStringList all;
        rt::Statement st(target,
                         u"SELECT user_name, db_role, org_id, org_code, org_name, table_name, row_id, "
                         "kind, field, label, old_value, new_value FROM change_log"_s);
        while (st.step()) {
            QStringList entry;
            for (int i = 0; i < st.columnCount(); ++i)
                entry << (st.columnClass(i) == rt::StorageClass::Null ? u"<null>"_s : st.text(i));
            all << entry.join(u" | "_s);
        }
        all.sort();
        return all;
    };
    const QStringList imported = entries();
    const QStringList area = imported.filter(u"| arch_area |"_s);
    ASSERT_EQ(area.size(), 1);
    EXPECT_TRUE(
        area[0].contains(u"| 01.03-1 | Дума муниципального образования «Карагай» | organisations |"_s))
        << area[0].toStdString();
    EXPECT_TRUE(area[0].endsWith(u"| <null> | 12.5"_s)) << area[0].toStdString();
    EXPECT_EQ(imported.filter(u"| notes |"_s).size(), 1);
    target.exec(u"DELETE FROM change_log"_s);
    data::ChangeLog log(target);
    QList<rt::RowWrite> writes;
    for (const QString& table : exchange::registerSheetNames()) {
        rt::Statement st(target, u"SELECT * FROM "_s + table + u" ORDER BY id"_s);
        while (st.step()) {
            rt::RowWrite w;
            w.kind = rt::RowWrite::Kind::Insert;
            w.table = table;
            for (int i = 0; i < st.columnCount(); ++i) {
                w.columns << st.columnName(i);
                w.before << QVariant();
                w.after << st.value(i);
                if (!st.value(i).isNull())
                    w.written << i;
            }
            w.key = w.after.value(int(w.columns.indexOf(u"id"_s)));
            writes << w;
        }
    }
    for (const rt::RowWrite& w : std::as_const(writes))
        log.logWrite(w);
    EXPECT_EQ(imported, entries());
}

// Rows another user stores while the import runs take ids between the
// import's own; they are not logged as imported. On a file a trigger stands
// in for the other user (a file has one writer at a time), on a server a
// second connection stores a former name at every step of the import.
TEST_P(RegisterImportTest, RowsStoredMeanwhileByAnotherAreNotLoggedAsImported)
{
    openTarget();
    data::createChangeLog(target);
    std::optional<rt::Connection> other;
    struct Meanwhile : rt::Progress {
        rt::Connection* other = nullptr;
        void advance(qint64, qint64) override
        {
            if (other)
                other->exec(u"INSERT INTO names (org_id, fullname) VALUES (NULL, 'чужое')"_s);
        }
    } meanwhile;
    if (engine() == test::Engine::File) {
        target.exec(u"CREATE TRIGGER meanwhile AFTER INSERT ON names WHEN NEW.fullname <> 'чужое' BEGIN "
                    "INSERT INTO names (org_id, fullname) VALUES (NULL, 'чужое'); END"_s);
    } else {
        other.emplace();
        other->openServer(targetServer->uri());
        meanwhile.other = &*other;
    }
    exchange::RegisterImport import(target);
    ASSERT_TRUE(import.check(exported()).problems.isEmpty());
    import.run(&meanwhile);
    rt::Statement theirs(target, u"SELECT COUNT(*) FROM names WHERE fullname = 'чужое'"_s);
    ASSERT_TRUE(theirs.step());
    ASSERT_GE(theirs.int64(0), 2) << "the other rows were stored between the import's";
    rt::Statement logged(target, u"SELECT COUNT(*), SUM(CASE WHEN n.fullname = 'чужое' THEN 1 ELSE 0 END) "
                                 "FROM change_log l JOIN names n ON n.id = l.row_id "
                                 "WHERE l.table_name = 'names' AND l.field = 'fullname'"_s);
    ASSERT_TRUE(logged.step());
    EXPECT_EQ(logged.int64(0), 2) << "the workbook's two former names";
    EXPECT_EQ(logged.int64(1), 0);
}

// A register keeping the folded names has every name the import wrote
// folded by the end of its transaction.
TEST_P(RegisterImportTest, TheNamesWrittenAreFolded)
{
    openTarget();
    data::createNameFolds(target);
    exchange::RegisterImport import(target);
    ASSERT_TRUE(import.check(exported()).problems.isEmpty());
    import.run();
    rt::Statement st(target, u"SELECT COUNT(*), COUNT(folded), (SELECT COUNT(*) FROM organisations) + "
                             "(SELECT COUNT(*) FROM names), SUM(CASE WHEN folded = name_fold(source) "
                             "THEN 1 ELSE 0 END) FROM name_folds"_s);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.int64(0), 8) << "six organisations, two former names";
    EXPECT_EQ(st.int64(1), 8);
    EXPECT_EQ(st.int64(2), 8);
    EXPECT_EQ(st.int64(3), 8);
}

// The run imports the rows the check read and found good, whatever becomes of
// the file in between: it is not read again.
TEST_P(RegisterImportTest, TheRunTakesWhatTheCheckRead)
{
    openTarget();
    const QString a = exported();
    const QList<QStringList> checked = cells(a);
    exchange::RegisterImport import(target);
    ASSERT_TRUE(import.check(a).problems.isEmpty());
    rt::xlsx::Workbook changed = rt::xlsx::Workbook::open(a);
    for (int i = 0; i < changed.sheetCount(); ++i)
        if (changed.sheet(i).name() == u"organisations"_s)
            changed.sheet(i).setNumber(3, 8, 7); // an ownership outside its list
    changed.save(a);
    import.run();
    const QString b = dir.filePath(u"b.xlsx"_s);
    exchange::exportRegisterWorkbook(target, b);
    EXPECT_EQ(cells(b), checked);
}

// A failure in the middle of the import leaves the register as it was.
TEST_P(RegisterImportTest, AFailureHalfWayLeavesNothing)
{
    openTarget();
    if (engine() == test::Engine::File) {
        target.exec(
            u"CREATE TRIGGER refuse BEFORE INSERT ON names BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    } else {
        target.exec(u"CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                    "$$ BEGIN RAISE EXCEPTION 'refused'; END $$"_s);
        target.exec(u"CREATE TRIGGER refuse BEFORE INSERT ON names FOR EACH ROW EXECUTE FUNCTION refuse()"_s);
    }
    exchange::RegisterImport import(target);
    ASSERT_TRUE(import.check(exported()).problems.isEmpty());
    EXPECT_THROW(import.run(), rt::Error);
    EXPECT_EQ(counts(target), (QList<qlonglong>{0, 0, 0, 0, 0, 0, 0, 0}));
}

TALVEN_ON_BOTH_ENGINES(RegisterImportTest);
TALVEN_ON_BOTH_ENGINES(RegisterImportRefusals);
TALVEN_ON_BOTH_ENGINES(RegisterImportPlans);

class RegisterImportHostile : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

// A sheet that inflates past the import's caps, and entities through a
// DOCTYPE, are refused before they are read whole.
TEST_F(RegisterImportHostile, HugeSheetsAndEntitiesAreRefused)
{
    rt::Connection db;
    test::createRegister(dir.filePath(u"r.sdb"_s));
    db.open(dir.filePath(u"r.sdb"_s), {});
    const QString good = dir.filePath(u"good.xlsx"_s);
    exchange::exportRegisterWorkbook(db, good);
    const auto parts = xlsxtest::readZip(good);
    xlsxtest::Parts base(parts.begin(), parts.end());

    const std::string huge = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                             "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                             std::string(100u << 20, 'a') + "</t></is></c></row></sheetData></worksheet>";
    const std::string entities =
        R"(<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;">]>)"
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1">)"
        R"(<c r="A1" t="inlineStr"><is><t>&b;</t></is></c></row></sheetData></worksheet>)";
    for (const std::string* sheet : {&huge, &entities}) {
        const QString bad = dir.filePath(u"bad.xlsx"_s);
        xlsxtest::writeZip(bad, xlsxtest::withPart(base, "xl/worksheets/sheet1.xml", *sheet));
        QElapsedTimer timer;
        timer.start();
        exchange::RegisterImport import(db);
        EXPECT_THROW(import.check(bad), rt::Error);
        EXPECT_LT(timer.elapsed(), 20000);
    }
}

} // namespace
