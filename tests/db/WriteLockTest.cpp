// Two connections numbering rows in write transactions, on a file and on a
// server: the second writer waits for the first (and is told it waits), then
// reads what the first stored; a lock held past the wait is busy, with the
// same message on both engines.
#include "runtime/sqlite/EngineErrors.h"
#include "runtime/sqlite/Sqlite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

class WriteLockTest : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override
    {
        if (GetParam() == test::Engine::Server)
            server.emplace();
        else
            ASSERT_TRUE(dir.isValid());
        rt::Connection::Options o;
        o.create = true;
        open(first, o);
        first.exec(u"CREATE TABLE orgs (id %1, num INTEGER)"_s.arg(
            first.columnType(rt::Connection::ColumnType::AutoKey)));
    }
    void TearDown() override { rt::Connection::setBusyNotifier({}); }

    void open(rt::Connection& db, rt::Connection::Options o = {}, int quietMs = 20, int retryMs = 5000)
    {
        if (server) {
            rt::Connection::ServerOptions s;
            s.busyTimeoutMs = quietMs;
            s.busyRetryMs = retryMs;
            db.openServer(server->uri(), s);
        } else {
            o.busyTimeoutMs = quietMs;
            o.busyRetryMs = retryMs;
            db.open(dir.filePath(u"test.sdb"_s), o);
        }
    }

    // Numbers a row after the largest number, as the register numbers
    // organisations; returns the number.
    static qlonglong numberOne(rt::Connection& db)
    {
        rt::Statement max(db, u"SELECT MAX(num) FROM orgs"_s);
        max.step();
        const qlonglong next = max.int64(0) + 1;
        rt::Statement ins(db, u"INSERT INTO orgs (num) VALUES (?1)"_s);
        ins.bind(1, next).exec();
        return next;
    }

    QTemporaryDir dir;
    std::optional<test::ServerDatabase> server;
    rt::Connection first;
};

TEST_P(WriteLockTest, TheSecondWriterWaitsForTheFirstAndNumbersAfterIt)
{
    std::atomic<int> told{0};
    rt::Connection::setBusyNotifier([&told] { ++told; });
    std::optional<rt::Transaction> writing;
    writing.emplace(first, rt::Transaction::Write);
    EXPECT_EQ(numberOne(first), 1);

    std::atomic<bool> began{false};
    qlonglong secondNumber = 0;
    std::chrono::milliseconds waited{};
    std::string failure;
    std::thread other([&] {
        try {
            rt::Connection second;
            open(second);
            const auto t0 = std::chrono::steady_clock::now();
            began = true;
            rt::Transaction tx(second, rt::Transaction::Write);
            waited =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
            secondNumber = numberOne(second);
            tx.commit();
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    while (!began)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    writing->commit();
    other.join();

    ASSERT_EQ(failure, std::string());
    EXPECT_EQ(secondNumber, 2) << "read after the first writer's commit";
    EXPECT_GE(waited.count(), 300) << "waited for the first writer";
    EXPECT_EQ(told, 1) << "told once that it waits";
    rt::Statement st(first, u"SELECT COUNT(*), COUNT(DISTINCT num) FROM orgs"_s);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.int64(0), 2);
    EXPECT_EQ(st.int64(1), 2);
}

TEST_P(WriteLockTest, ALockHeldPastTheWaitIsBusyAndLeavesNoTransaction)
{
    rt::Transaction writing(first, rt::Transaction::Write);
    numberOne(first);
    rt::Connection second;
    open(second, {}, 20, 300);
    const auto t0 = std::chrono::steady_clock::now();
    try {
        rt::Transaction tx(second, rt::Transaction::Write);
        FAIL() << "the write lock was taken twice";
    } catch (const rt::DbError& e) {
        EXPECT_TRUE(rt::isBusyError(e.code())) << e.code();
        EXPECT_EQ(rt::explainedEngineError(e.code(), e.message()),
                  u"База данных занята другой программой: повторите команду, когда та её освободит."_s);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(250));
    EXPECT_FALSE(second.inTransaction());
    writing.commit();
    // Free again: the second writer takes the lock and sees the first's row.
    rt::Transaction tx(second, rt::Transaction::Write);
    EXPECT_EQ(numberOne(second), 2);
    tx.commit();
}

// A transaction that only reads takes no write lock.
TEST_P(WriteLockTest, AReadingTransactionDoesNotWaitForAWriter)
{
    rt::Transaction writing(first, rt::Transaction::Write);
    numberOne(first);
    rt::Connection second;
    open(second, {}, 20, 0);
    rt::Transaction reading(second);
    rt::Statement st(second, u"SELECT COUNT(*) FROM orgs"_s);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.int64(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, WriteLockTest, ::testing::Values(test::Engine::File, test::Engine::Server),
                         test::engineName);

} // namespace
