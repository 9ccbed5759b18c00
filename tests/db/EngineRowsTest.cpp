// Rows of a query read while other commands use the same connection (a server
// sends a query's rows as they come, so the engine must keep the rest of them
// when another command goes first), and writing transactions of two
// connections, which exclude each other on either engine.

#include "runtime/db/Dataset.h"
#include "runtime/sqlite/Sqlite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kRows = 3000;

class EngineRowsTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        open(db);
        db.exec(u"CREATE TABLE t (id INTEGER PRIMARY KEY, n BIGINT, s TEXT)"_s);
        rt::Transaction tx(db);
        rt::Statement ins(db, u"INSERT INTO t (id, n, s) VALUES (?, ?, ?)"_s);
        for (int i = 1; i <= kRows; ++i) {
            ins.bind(1, qlonglong(i)).bind(2, qlonglong(i * 10)).bind(3, textOf(i)).exec();
            ins.reset();
        }
        tx.commit();
    }

    // Every other row's text is NULL.
    static QVariant textOf(qlonglong i) { return i % 2 ? QVariant() : QVariant(u"строка %1"_s.arg(i)); }

    void open(rt::Connection& c)
    {
        if (engine() == test::Engine::File) {
            ASSERT_TRUE(dir.isValid());
            rt::Connection::Options o;
            o.create = true;
            c.open(dir.filePath(u"test.sdb"_s), o);
        } else {
            if (!server)
                server.emplace();
            c.openServer(server->uri());
        }
    }

    qlonglong count(const QString& sql)
    {
        rt::Statement st(db, sql);
        st.step();
        return st.int64(0);
    }

    QTemporaryDir dir;
    std::optional<test::ServerDatabase> server;
    rt::Connection db;
};

// Every kind of command that may come between two steps of a query.
TEST_P(EngineRowsTest, AQueryGivesAllItsRowsInOrderWhateverRunsBetweenItsSteps)
{
    const std::vector<std::pair<const char*, std::function<void(rt::Connection&)>>> between{
        {"another query",
         [](rt::Connection& c) {
             rt::Statement other(c, u"SELECT COUNT(*) FROM t WHERE n > ?"_s);
             other.bind(1, qlonglong(5));
             ASSERT_TRUE(other.step());
             EXPECT_EQ(other.int64(0), kRows);
         }},
        {"a change", [](rt::Connection& c) { c.exec(u"UPDATE t SET n = n WHERE id = 1"_s); }},
        {"a transaction",
         [](rt::Connection& c) {
             rt::Transaction tx(c, rt::Transaction::Write);
             EXPECT_TRUE(c.inTransaction());
             tx.commit();
         }},
        {"a question of the engine",
         [](rt::Connection& c) {
             EXPECT_FALSE(c.inTransaction());
             EXPECT_TRUE(c.tableExists(u"t"_s));
             c.changeCounter();
         }},
    };
    for (const auto& [what, run] : between) {
        SCOPED_TRACE(what);
        rt::Statement st(db, u"SELECT id, n, s FROM t ORDER BY id"_s);
        qlonglong expected = 1;
        for (; expected <= 10; ++expected) {
            ASSERT_TRUE(st.step());
            EXPECT_EQ(st.int64(0), expected);
        }
        run(db);
        while (st.step()) {
            EXPECT_EQ(st.int64(0), expected);
            EXPECT_EQ(st.int64(1), expected * 10);
            EXPECT_EQ(st.value(2), textOf(expected));
            ++expected;
        }
        EXPECT_EQ(expected, kRows + 1);
    }
}

// A query left partway (reset, destroyed, or read again) leaves the
// connection free and runs again from its first row.
TEST_P(EngineRowsTest, AQueryLeftPartwayLeavesTheConnectionFree)
{
    rt::Statement st(db, u"SELECT id FROM t WHERE id >= ? ORDER BY id"_s);
    st.bind(1, qlonglong(2));
    ASSERT_TRUE(st.step());
    st.reset();
    st.bind(1, qlonglong(kRows - 1));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.int64(0), kRows - 1);
    ASSERT_TRUE(st.step());
    EXPECT_FALSE(st.step());
    {
        rt::Statement left(db, u"SELECT id FROM t ORDER BY id"_s);
        ASSERT_TRUE(left.step());
    }
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM t"_s), kRows);
    rt::Transaction tx(db);
    db.exec(u"DELETE FROM t WHERE id > 10"_s);
    tx.commit();
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM t"_s), 10);
}

// What a second program reads before it writes stays true: its writing
// transaction cannot begin while the first one's is open.
TEST_P(EngineRowsTest, AWritingTransactionWaitsForAnotherProgramsOne)
{
    rt::Connection other;
    open(other);
    if (onServer())
        other.exec(u"SET lock_timeout = '200ms'"_s);
    {
        rt::Transaction first(db, rt::Transaction::Write);
        try {
            rt::Transaction second(other, rt::Transaction::Write);
            ADD_FAILURE() << "the second writing transaction began";
        } catch (const rt::DbError& e) {
            EXPECT_TRUE(rt::isBusyError(e.code())) << e.code() << " " << e.message().toStdString();
        }
        // The refused transaction is not left open.
        EXPECT_FALSE(other.inTransaction());
        {
            // A transaction that only reads is not held up.
            rt::Transaction reading(other);
            rt::Statement st(other, u"SELECT COUNT(*) FROM t"_s);
            ASSERT_TRUE(st.step());
            EXPECT_EQ(st.int64(0), kRows);
        }
        first.commit();
    }
    EXPECT_FALSE(other.inTransaction());
    rt::Transaction second(other, rt::Transaction::Write);
    other.exec(u"UPDATE t SET n = 0 WHERE id = 1"_s);
    second.commit();
    EXPECT_EQ(count(u"SELECT n FROM t WHERE id = 1"_s), 0);
}

// The dataset wraps a query that has its own WHERE in a query of its rows
// (a server wants the rows named), for a condition and for a row read afresh.
TEST_P(EngineRowsTest, AQueryWithItsOwnConditionIsFilteredAndReadAfresh)
{
    rt::Dataset ds(db, u"SELECT id, n FROM t WHERE id <= 100 ORDER BY id"_s);
    ds.setKeyColumn(u"id"_s);
    ds.setFilter(u"n >= 500"_s);
    ds.open();
    ASSERT_EQ(ds.recordCount(), 51);
    EXPECT_EQ(ds.value(u"id"_s).toLongLong(), 50);
    rt::Connection other;
    open(other);
    other.exec(u"UPDATE t SET n = 7 WHERE id = 50"_s);
    ASSERT_TRUE(ds.rereadCurrentRow());
    EXPECT_EQ(ds.value(u"n"_s).toLongLong(), 7);
}

TALVEN_ON_BOTH_ENGINES(EngineRowsTest);

} // namespace
