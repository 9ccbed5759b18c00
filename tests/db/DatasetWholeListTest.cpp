// A dataset narrowed by a filter keeps its whole list: going back to it
// shows those rows again without reading them, as long as nothing was stored
// since; whatever was stored meanwhile (by another program, through the same
// connection, through the dataset itself or another one), the whole list
// shows what is stored, in the order in force.

#include "DbFixture.h"

#include "runtime/db/Dataset.h"
#include "runtime/sqlite/Sqlite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

using dbtest::rowsOf;

class DatasetWholeList : public dbtest::TwoPrograms {
protected:
    void SetUp() override
    {
        TwoPrograms::SetUp();
        rt::Transaction tx(db);
        rt::Statement st(db, u"INSERT INTO orgs (name, num) VALUES (?, ?)"_s);
        for (int i = 0; i < 40; ++i) {
            st.bind(1, u"Организация "_s + QString::number((i * 17) % 40).rightJustified(2, u'0'))
                .bind(2, qlonglong(i % 3))
                .exec();
            st.reset();
        }
        tx.commit();
    }

    // What a dataset opened afresh in the order shows.
    QStringList stored(const QString& order)
    {
        rt::Dataset fresh(db, u"SELECT * FROM orgs"_s);
        fresh.setOrder(order);
        fresh.open();
        return rowsOf(fresh);
    }
};

TEST_P(DatasetWholeList, BackToAllShowsWhatIsStoredWhateverChangedMeanwhile)
{
    struct Case {
        const char* what;
        std::function<void(rt::Dataset&)> change; // while narrowed
    };
    const Case cases[] = {
        {"nothing", [](rt::Dataset&) {}},
        {"another program's change",
         [&](rt::Dataset&) { other.exec(u"UPDATE orgs SET name = 'Аа другой программы' WHERE id = 5"_s); }},
        {"another program's new row",
         [&](rt::Dataset&) {
             other.exec(u"INSERT INTO orgs (name, num) VALUES ('Новая другой программы', 1)"_s);
         }},
        {"a change through the same connection",
         [&](rt::Dataset&) { db.exec(u"DELETE FROM orgs WHERE id = 7"_s); }},
        {"a post through the dataset",
         [](rt::Dataset& ds) {
             ds.moveTo(1);
             ds.edit();
             ds.setValue(u"name"_s, u"Яя исправлено"_s);
             ds.post();
         }},
        {"a new row posted through the dataset",
         [](rt::Dataset& ds) {
             ds.append();
             ds.setValue(u"name"_s, u"Бб новая"_s);
             ds.setValue(u"num"_s, qlonglong(2));
             ds.post();
         }},
        {"a row deleted through the dataset",
         [](rt::Dataset& ds) {
             ds.moveTo(0);
             ds.deleteRecord();
         }},
        {"a post through another dataset",
         [&](rt::Dataset&) {
             rt::Dataset second(db, u"SELECT * FROM orgs"_s);
             second.setFilter(u"id = 3"_s);
             second.open();
             second.edit();
             second.setValue(u"num"_s, qlonglong(1));
             second.post();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt::Dataset ds(db, u"SELECT * FROM orgs"_s);
        ds.setOrder(u"name"_s);
        ds.open();
        ds.moveTo(10);
        ds.setFilter(u"num = 1"_s);
        c.change(ds);
        ds.setFilter(QString());
        EXPECT_EQ(rowsOf(ds), stored(u"name"_s));
        EXPECT_EQ(ds.currentRow(), 0);
        // Narrowed again and back once more: still what is stored.
        ds.setFilter(u"num = 2"_s);
        {
            rt::Statement count(db, u"SELECT count(*) FROM orgs WHERE num = 2"_s);
            ASSERT_TRUE(count.step());
            EXPECT_EQ(ds.recordCount(), count.int64(0));
        }
        ds.setFilter(QString());
        EXPECT_EQ(rowsOf(ds), stored(u"name"_s));
    }
}

TEST_P(DatasetWholeList, AnOrderChosenWhileNarrowedHoldsForTheWholeList)
{
    rt::Dataset ds(db, u"SELECT * FROM orgs"_s);
    ds.setOrder(u"name"_s);
    ds.open();
    ds.setFilter(u"num = 0"_s);
    ds.setOrder(u"num DESC, name DESC"_s);
    ds.setFilter(QString());
    EXPECT_EQ(rowsOf(ds), stored(u"num DESC, name DESC"_s));
    ds.setOrder(QString()); // the query's own order
    ds.setFilter(u"num = 2"_s);
    ds.setFilter(QString());
    EXPECT_EQ(rowsOf(ds), stored(QString()));
}

TALVEN_ON_BOTH_ENGINES(DatasetWholeList);

// The query calls a function of this program for every row it reads: going
// back to the whole list reads none while nothing was stored.
TEST(DatasetWholeListReads, BackToAllReadsNothingWhileNothingWasStored)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    rt::Connection db;
    rt::Connection::Options o;
    o.create = true;
    db.open(dir.filePath(u"test.sdb"_s), o);
    db.exec(u"CREATE TABLE orgs (id INTEGER PRIMARY KEY, name TEXT, num INTEGER)"_s);
    db.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
            "INSERT INTO orgs SELECT i, 'Организация ' || i, i % 4 FROM n"_s);
    int reads = 0;
    db.registerFunction(u"counted"_s, [&reads](const QVariant& v) {
        ++reads;
        return v;
    });
    rt::Dataset ds(db, u"SELECT id, counted(name) AS name, num FROM orgs"_s);
    ds.setOrder(u"name DESC"_s);
    ds.open();
    ASSERT_EQ(reads, 100);
    const QVariant first = ds.value(u"name"_s);
    ds.setFilter(u"num = 1"_s);
    EXPECT_EQ(ds.recordCount(), 25);
    reads = 0;
    ds.setFilter(QString());
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(ds.recordCount(), 100);
    EXPECT_EQ(ds.value(u"name"_s), first);
    // Once something is stored, the whole list is read again.
    ds.setFilter(u"num = 2"_s);
    db.exec(u"UPDATE orgs SET name = 'Яя' WHERE id = 2"_s);
    reads = 0;
    ds.setFilter(QString());
    EXPECT_EQ(reads, 100);
    EXPECT_EQ(ds.value(u"name"_s), QVariant(u"Яя"_s));
}

} // namespace
