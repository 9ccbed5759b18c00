// Several programs on one register: the guarded post (the UPDATE names the
// values read, WHERE id = ? AND col IS NOT DISTINCT FROM ?) against the plain
// UPDATE by key alone, on an organisations-like table of 100,000 rows of 40
// columns; and the idle check for other programs' changes (PRAGMA
// data_version), per call: the main window asks it ~3 times a second.
//
// post/... is a whole dataset post (move to a row, set one text column,
// post); statement/... only the statement as the post prepares and runs it.
// sync:0 runs with synchronous=OFF, so the commit's disk flush does not hide
// the statement's own cost.

#include "runtime/db/Dataset.h"

#include "support/OrgTable.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kRows = 100000;

struct Database {
    QTemporaryDir dir;
    rt::Connection db;

    Database()
    {
        rt::Connection::Options o;
        o.create = true;
        o.busyTimeoutMs = 125;
        o.busyRetryMs = 5000;
        db.open(dir.filePath(u"bench.sdb"_s), o);
        db.exec(bench::orgTableDdl());
        rt::Transaction t(db);
        rt::Statement st(db,
                         u"INSERT INTO organisations (shortname, n1, t1, t2, rate) VALUES (?, ?, ?, ?, ?)"_s);
        for (int i = 0; i < kRows; ++i) {
            st.bind(1, u"Организация %1"_s.arg(i))
                .bind(2, qlonglong(i % 10))
                .bind(3, u"Руководитель %1"_s.arg(i))
                .bind(4, u"ул. Ленина, %1"_s.arg(i))
                .bind(5, double(i) / 7);
            st.exec();
            st.reset();
        }
        t.commit();
    }
};

Database& database()
{
    static Database d;
    return d;
}

void setSync(rt::Connection& db, benchmark::State& state)
{
    db.exec(state.range(0) ? u"PRAGMA synchronous = FULL"_s : u"PRAGMA synchronous = OFF"_s);
}

void BM_PostGuarded(benchmark::State& state)
{
    rt::Connection& db = database().db;
    setSync(db, state);
    rt::Dataset ds(db, u"SELECT * FROM organisations"_s);
    ds.open();
    qlonglong n = 0;
    for (auto _ : state) {
        ds.moveTo(int(QRandomGenerator::global()->bounded(kRows)));
        ds.setValue(u"t1"_s, u"Новый руководитель %1"_s.arg(++n));
        ds.post();
    }
}

// The statements as the post prepares, binds and runs them.
void BM_Statement(benchmark::State& state, bool guarded)
{
    rt::Connection& db = database().db;
    setSync(db, state);
    // What the row holds, as a dataset read it.
    std::vector<QString> held(kRows + 1);
    {
        rt::Statement read(db, u"SELECT id, t1 FROM organisations"_s);
        while (read.step())
            held[size_t(read.int64(0))] = read.text(1);
    }
    qlonglong n = 0;
    for (auto _ : state) {
        const qlonglong id = 1 + QRandomGenerator::global()->bounded(kRows);
        const QString value = u"Новый руководитель %1"_s.arg(++n);
        rt::Statement st(
            db, guarded ? u"UPDATE organisations SET t1 = ? WHERE id = ? AND t1 IS NOT DISTINCT FROM ?"_s
                        : u"UPDATE organisations SET t1 = ? WHERE id = ?"_s);
        st.bind(1, value).bind(2, id);
        if (guarded)
            st.bind(3, held[size_t(id)]);
        st.exec();
        if (db.changes() != 1)
            state.SkipWithError("the row was not stored");
        held[size_t(id)] = value;
    }
}

void BM_StatementGuarded(benchmark::State& state)
{
    BM_Statement(state, true);
}

void BM_StatementPlain(benchmark::State& state)
{
    BM_Statement(state, false);
}

// The idle check: one question of the connection.
void BM_ChangeCounter(benchmark::State& state)
{
    rt::Connection& db = database().db;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.changeCounter());
}

BENCHMARK(BM_PostGuarded)->ArgName("sync")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatementGuarded)->ArgName("sync")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatementPlain)->ArgName("sync")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeCounter)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
