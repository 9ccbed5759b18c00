// A list read by some of its columns: each operation gives what a list
// read with every column gives (values, edits and their conflicts, what the
// change log is told, order, search, filter, refresh), and a walk over many
// rows costs no query per row.

#include "DbFixture.h"

#include "runtime/db/Dataset.h"
#include "runtime/sqlite/Sqlite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

using dbtest::rowsOf;

constexpr int kRows = 300;
constexpr int kFirst = 40;

// Notes what it is told: "kind key | every column's value before | after".
class NotingObserver : public rt::RowWriteObserver {
public:
    void rowWritten(rt::Connection&, const rt::Dataset&, const rt::RowWrite& w) override
    {
        static const char* const kinds[] = {"insert", "update", "delete"};
        auto values = [](const QVariantList& list) {
            QStringList out;
            for (const QVariant& v : list)
                out << (v.isValid() ? rt::asText(v) : u"NULL"_s);
            return out.join(u','); // (the table's name left out: two tables are compared)
        };
        QStringList written;
        for (int i : w.written)
            written << w.columns[i];
        lines << QString::fromLatin1(kinds[int(w.kind)]) + u' ' + rt::asText(w.key) + u" | "_s +
                     values(w.before) + u" | "_s + values(w.after) + u" | "_s + written.join(u',');
    }
    QStringList lines;
};

// Two tables of the same rows: one read through a list of some columns (name
// and the key), the other through a list of every column, both in parts.
class DatasetColumns : public dbtest::TwoPrograms {
protected:
    void SetUp() override
    {
        TwoPrograms::SetUp();
        db.exec(u"ALTER TABLE orgs ADD COLUMN note TEXT"_s);
        db.exec(u"CREATE TABLE orgs_all (id %1, name TEXT, num BIGINT, note TEXT)"_s.arg(
            db.columnType(rt::Connection::ColumnType::AutoKey)));
        rt::Transaction tx(db);
        for (const QString& table : {u"orgs"_s, u"orgs_all"_s}) {
            rt::Statement st(db, u"INSERT INTO %1 (name, num, note) VALUES (?, ?, ?)"_s.arg(table));
            for (int i = 0; i < kRows; ++i) {
                st.bind(1, u"Организация "_s + QString::number((i * 37) % kRows).rightJustified(3, u'0'))
                    .bind(2, qlonglong(i % 3))
                    .bind(3, i % 5 == 0 ? QVariant() : QVariant(u"Заметка "_s + QString::number(i % 7)));
                st.exec();
                st.reset();
            }
        }
        tx.commit();
    }

    // The list of the table: by name and key only when byColumns.
    std::unique_ptr<rt::Dataset> list(const QString& table, bool byColumns)
    {
        auto ds = std::make_unique<rt::Dataset>(db, u"SELECT * FROM %1 ORDER BY id"_s.arg(table));
        ds->setFirstRows(kFirst);
        if (byColumns)
            ds->setBulkColumns({u"name"_s});
        return ds;
    }

    QStringList stored(const QString& table)
    {
        rt::Dataset all(db, u"SELECT * FROM %1 ORDER BY id"_s.arg(table));
        all.open();
        return rowsOf(all);
    }
};

struct Case {
    const char* name;
    // Acts on the open list of the table; what it gives is compared.
    std::function<QString(rt::Dataset& ds, rt::Connection& other, const QString& table)> act;
};

QString conflictOf(const std::function<void()>& post)
{
    try {
        post();
    } catch (const rt::RowConflictError& e) {
        QStringList fields;
        for (const rt::ConflictField& f : e.fields())
            fields << f.column + u':' + rt::asText(f.stored) + u'>' + rt::asText(f.mine);
        return (e.deleted() ? u"deleted "_s : u"changed "_s) + fields.join(u',');
    }
    return u"stored"_s;
}

const std::vector<Case> kCases = {
    {"ValueOfAColumnNotRead",
     [](rt::Dataset& ds, rt::Connection&, const QString&) {
         const int note = ds.columnIndex(u"note"_s);
         return rt::asText(ds.value(kRows - 3, note)) + u';' + rt::asText(ds.value(2, note)) + u';' +
                ds.columnNames().join(u',');
     }},
    {"EditAndPostOfAColumnNotRead",
     [](rt::Dataset& ds, rt::Connection&, const QString&) {
         ds.moveTo(7);
         ds.setValue(u"note"_s, u"Новая заметка"_s);
         ds.post();
         return rt::asText(ds.value(u"note"_s));
     }},
    {"ConflictBetweenEditAndPost",
     [](rt::Dataset& ds, rt::Connection& other, const QString& table) {
         ds.moveTo(8);
         ds.edit();
         other.exec(u"UPDATE %1 SET note = 'Чужая' WHERE id = 9"_s.arg(table));
         ds.setValue(u"note"_s, u"Своя"_s);
         const QString first = conflictOf([&] { ds.post(); });
         return first + u';' +
                conflictOf([&] { ds.cancel(), ds.edit(), ds.setValue(u"num"_s, 7), ds.post(); });
     }},
    {"Delete",
     [](rt::Dataset& ds, rt::Connection&, const QString&) {
         ds.moveTo(11);
         ds.deleteRecord();
         return QString::number(ds.recordCount());
     }},
    {"AppendAndPost",
     [](rt::Dataset& ds, rt::Connection&, const QString&) {
         ds.append();
         ds.setValue(u"name"_s, u"Новая"_s);
         ds.setValue(u"note"_s, u"Её заметка"_s);
         ds.post();
         return rt::asText(ds.value(u"note"_s)) + u';' + QString::number(ds.currentRow());
     }},
    {"CardOpeningOnARowChangedMeanwhile",
     [](rt::Dataset& ds, rt::Connection& other, const QString& table) {
         ds.fetchAll(); // (on a file the rest being read would keep the other program waiting)
         ds.moveTo(20);
         other.exec(u"UPDATE %1 SET note = 'Другая', name = 'Другое' WHERE id = 21"_s.arg(table));
         const bool read = ds.rereadCurrentRow();
         return QString::number(read) + u';' + rt::asText(ds.value(u"note"_s)) + u';' +
                rt::asText(ds.value(u"name"_s));
     }},
    {"RefreshKeepingTheRow",
     [](rt::Dataset& ds, rt::Connection& other, const QString& table) {
         ds.fetchAll();
         ds.moveTo(30);
         (void)ds.value(u"note"_s);
         other.exec(u"UPDATE %1 SET note = 'После' WHERE id = 31"_s.arg(table));
         ds.refresh();
         ds.fetchAll();
         return QString::number(ds.currentRow()) + u';' + rt::asText(ds.value(u"note"_s));
     }},
    {"FilterAndBackToAll",
     [](rt::Dataset& ds, rt::Connection&, const QString&) {
         ds.fetchAll();
         ds.moveTo(40);
         (void)ds.value(u"note"_s); // a row read whole in the list kept
         ds.setFilter(u"num = 1"_s);
         const QString narrowed = QString::number(ds.recordCount()) + u':' + rt::asText(ds.value(3, 3));
         ds.setFilter(QString());
         ds.fetchAll();
         return narrowed + u';' + rt::asText(ds.value(40, 3));
     }},
    {"OrderByAColumnNotRead",
     [](rt::Dataset& ds, rt::Connection&, const QString&) {
         ds.setOrder(u"note DESC, id"_s);
         const QString first = rt::asText(ds.value(0, 0));
         ds.setFilter(u"num = 2"_s);
         const QString narrowed = rt::asText(ds.value(0, 0));
         ds.setFilter(QString());
         return first + u';' + narrowed;
     }},
    {"LocateAndLookupByAColumnNotRead",
     [](rt::Dataset& ds, rt::Connection&, const QString&) {
         const bool found = ds.locate(u"note"_s, u"заметка 4"_s, rt::Dataset::CaseInsensitive);
         return QString::number(found) + u';' + QString::number(ds.currentRow()) + u';' +
                rt::asText(ds.lookup(u"note"_s, u"Заметка 6"_s, u"id"_s));
     }},
};

class DatasetColumnsCases : public DatasetColumns {};

TEST_P(DatasetColumnsCases, GiveWhatTheListOfEveryColumnGives)
{
    const Case& c = row<Case>();
    QStringList gave, log, rows, table;
    for (const QString& t : {u"orgs"_s, u"orgs_all"_s}) {
        NotingObserver observer;
        auto ds = list(t, t == u"orgs");
        ds->setWriteObserver(&observer);
        ds->open();
        gave << c.act(*ds, other, t);
        log << observer.lines.join(u'\n');
        rows << rowsOf(*ds).join(u'\n');
        table << stored(t).join(u'\n');
    }
    EXPECT_EQ(gave[0], gave[1]);
    EXPECT_EQ(log[0], log[1]);
    EXPECT_EQ(rows[0], rows[1]);
    EXPECT_EQ(table[0], table[1]);
}

TALVEN_TABLE_ON_BOTH_ENGINES(DatasetColumnsCases, kCases, [](const Case& c) { return c.name; });

TALVEN_ON_BOTH_ENGINES(DatasetColumns);

TEST_P(DatasetColumns, AWalkOverTheRowsCostsNoQueryPerRow)
{
    auto ds = list(u"orgs"_s, true);
    ds->open();
    ds->fetchAll();
    const int name = ds->columnIndex(u"name"_s);
    const int note = ds->columnIndex(u"note"_s);
    auto runsOf = [&](const std::function<void()>& step) {
        const qlonglong before = db.statementRuns();
        step();
        return db.statementRuns() - before;
    };
    auto walk = [&](int column) {
        for (int r = 0; r < ds->recordCount(); ++r)
            (void)ds->value(r, column);
    };
    EXPECT_EQ(runsOf([&] { walk(name); }), 0) << "the columns read are held";
    EXPECT_EQ(runsOf([&] { (void)ds->value(5, note), (void)ds->value(5, 2); }), 1) << "one row read by key";
    EXPECT_EQ(runsOf([&] { ds->readDeferredColumns(); }), 1) << "every row's other columns: one pass";
    EXPECT_EQ(runsOf([&] { walk(note); }), 0);

    // An order or a search by a column not read: one pass, then none.
    for (const bool ordered : {true, false}) {
        auto again = list(u"orgs"_s, true);
        again->open();
        again->fetchAll();
        const auto byNote = [&] {
            if (ordered)
                again->setOrder(u"note"_s);
            else
                (void)again->locate(u"num"_s, 2);
        };
        EXPECT_EQ(runsOf(byNote), 1) << ordered;
        EXPECT_EQ(runsOf([&] { (void)again->locate(u"note"_s, u"Заметка 3"_s), walk(note); }), 0) << ordered;
    }
}

TEST_P(DatasetColumns, ARowDeletedMeanwhileReadsNullInTheColumnsNotReadAndCannotBeChanged)
{
    auto ds = list(u"orgs"_s, true);
    ds->open();
    ds->fetchAll();
    ds->moveTo(2);
    const QVariant name = ds->value(u"name"_s);
    other.exec(u"DELETE FROM orgs WHERE id = 3"_s);
    EXPECT_FALSE(ds->value(u"note"_s).isValid());
    EXPECT_EQ(ds->value(u"name"_s), name) << "what the list shows stays";
    ds->setValue(u"note"_s, u"Поздно"_s);
    EXPECT_EQ(conflictOf([&] { ds->post(); }), u"deleted "_s);
}

// Another program's upgrade adds a column while the list is open: reading a
// row's other columns says so in words the user can act on.
TEST_P(DatasetColumns, AColumnAddedMeanwhileIsSaidWhenARowIsReadWhole)
{
    auto ds = list(u"orgs"_s, true);
    ds->open();
    ds->fetchAll();
    other.exec(u"ALTER TABLE orgs ADD COLUMN added TEXT"_s);
    try {
        (void)ds->value(5, ds->columnIndex(u"note"_s));
        FAIL() << "the row was read with a column the list does not have";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.message(),
                  u"Столбцы таблицы изменились, пока программа работала. Перезапустите программу."_s);
    }
}

TEST_P(DatasetColumns, AnUnsortedListKeepsItsRowsInKeyOrderAfterAChange)
{
    // On a server the changed row is stored anew at the end of the table.
    db.exec(u"UPDATE orgs SET note = 'Изменена' WHERE id = 1"_s);
    const std::pair<bool, QString> cases[] = {{true, {}}, {true, u"num >= 0"_s}, {false, {}}};
    for (const auto& [keyOrder, filter] : cases) {
        rt::Dataset ds(db, u"SELECT * FROM orgs"_s);
        ds.setKeyOrder(keyOrder);
        ds.setFilter(filter);
        ds.open();
        const QVariant first = ds.value(0, 0);
        if (keyOrder || !onServer())
            EXPECT_EQ(first, QVariant(qlonglong(1))) << filter.toStdString();
        else
            EXPECT_NE(first, QVariant(qlonglong(1))) << "the server's own order, without it";
    }
}

} // namespace
