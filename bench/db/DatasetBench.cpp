// The dataset against a bare sqlite3_step loop over an organisations-like
// table: 100,000 rows of 40 columns (25 integer, 13 text, 1 real, the key).
// Memory: the counters give the resident size added by the rows held and the
// process's peak; run one benchmark alone (--benchmark_filter) for a clean peak.
// Every benchmark opens its own dataset and sets its condition and order
// before its timed loop, so none depends on another or on the run order; the
// cases ordered by name are benchmarks of their own.

#include "runtime/db/Dataset.h"

#include "support/BareLoop.h"
#include "support/Memory.h"
#include "support/OrgTable.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kRows = 100000;
constexpr int kInts = bench::kOrgInts;
constexpr int kTexts = bench::kOrgTexts;

const QString kSql = u"SELECT * FROM organisations"_s;
const QString kFilterA = u"n1 < 5"_s;
const QString kFilterB = u"n1 >= 5"_s;

// Builds the table once per process in a temporary folder.
struct Database {
    QTemporaryDir dir;
    rt::Connection db;

    Database()
    {
        rt::Connection::Options o;
        o.create = true;
        db.open(dir.filePath(u"bench.sdb"_s), o);
        db.exec(bench::orgTableDdl());
        QString ins = u"INSERT INTO organisations VALUES (NULL"_s;
        for (int i = 0; i < 1 + kInts + kTexts + 1; ++i)
            ins += u", ?"_s;
        ins += u')';
        const QStringList words = {u"Государственное"_s, u"учреждение"_s, u"архив"_s, u"района"_s,
                                   u"Комитет"_s,         u"по"_s,         u"делам"_s, u"ООО"_s,
                                   u"Завод"_s,           u"Школа"_s,      u"№"_s,     u"Управление"_s};
        QRandomGenerator rng(42);
        auto phrase = [&](int minWords, int maxWords) {
            QStringList p;
            const int n = minWords + int(rng.bounded(maxWords - minWords + 1));
            for (int i = 0; i < n; ++i)
                p << words[int(rng.bounded(int(words.size())))];
            return p.join(u' ');
        };
        rt::Transaction tx(db);
        rt::Statement st(db, ins);
        for (int r = 0; r < kRows; ++r) {
            int p = 1;
            st.bind(p++, phrase(2, 5) + u' ' + QString::number(r));
            for (int i = 1; i <= kInts; ++i) {
                const quint32 x = rng.bounded(100);
                st.bind(p++, x < 10 ? QVariant()
                                    : QVariant(qlonglong(i == 1 ? r % 10 : x * (i % 4 == 0 ? 100 : 1))));
            }
            for (int i = 1; i <= kTexts; ++i)
                st.bind(p++, rng.bounded(4) == 0 ? QVariant() : QVariant(phrase(1, 4)));
            st.bind(p++, rng.generateDouble() * 1000);
            st.exec();
            st.reset();
        }
        tx.commit();
    }
};

Database& database()
{
    static Database d;
    return d;
}

qint64 bareLoop(const QString& sql)
{
    return bench::readEveryColumn(database().db, sql).sink;
}

void BM_BareLoop(benchmark::State& state)
{
    database();
    for (auto _ : state)
        benchmark::DoNotOptimize(bareLoop(kSql));
}
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond);

void BM_DatasetOpen(benchmark::State& state)
{
    database();
    rt::Dataset ds(database().db, kSql);
    // Measured at the first open only: memory freed by close() stays with the
    // allocator, so later opens reuse it without growing the process.
    double held = -1;
    for (auto _ : state) {
        const double before = held < 0 ? bench::residentMiB() : 0;
        ds.open();
        benchmark::DoNotOptimize(ds.recordCount());
        state.PauseTiming();
        if (held < 0)
            held = bench::residentMiB() - before;
        ds.close();
        state.ResumeTiming();
    }
    state.counters["held_MiB"] = held;
    state.counters["peak_MiB"] = bench::peakMiB();
}
BENCHMARK(BM_DatasetOpen)->Unit(benchmark::kMillisecond);

void BM_BareLoopWhere(benchmark::State& state)
{
    database();
    bool a = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bareLoop(kSql + u" WHERE "_s + (a ? kFilterA : kFilterB)));
        a = !a;
    }
}
BENCHMARK(BM_BareLoopWhere)->Unit(benchmark::kMillisecond);

// The dataset open with `first` in force; the timed loop then alternates
// between `second` and `first`, so that every iteration runs the query.
struct Flip {
    QString first, second;
    bool atFirst = true;
    const QString& next()
    {
        atFirst = !atFirst;
        return atFirst ? first : second;
    }
};

// Argument 1: ordered by name while the condition changes, 0: no order.
void BM_DatasetFilter(benchmark::State& state)
{
    database();
    rt::Dataset ds(database().db, kSql);
    if (state.range(0) != 0)
        ds.setOrder(u"shortname"_s);
    Flip flip{kFilterA, kFilterB};
    ds.setFilter(flip.first);
    ds.open();
    for (auto _ : state) {
        ds.setFilter(flip.next());
        benchmark::DoNotOptimize(ds.recordCount());
    }
    // A run keeps the old rows until the new ones are complete.
    state.counters["peak_MiB"] = bench::peakMiB();
}
BENCHMARK(BM_DatasetFilter)->ArgName("sorted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void flipOrder(benchmark::State& state, Flip flip)
{
    database();
    rt::Dataset ds(database().db, kSql);
    ds.setOrder(flip.first);
    ds.open();
    for (auto _ : state) {
        ds.setOrder(flip.next());
        benchmark::DoNotOptimize(ds.currentRow());
    }
}

void BM_OrderByText(benchmark::State& state)
{
    flipOrder(state, {u"shortname"_s, u"shortname DESC"_s});
}
BENCHMARK(BM_OrderByText)->Unit(benchmark::kMillisecond);

void BM_OrderByInteger(benchmark::State& state)
{
    flipOrder(state, {u"n2, n3"_s, u"n2 DESC, n3"_s});
}
BENCHMARK(BM_OrderByInteger)->Unit(benchmark::kMillisecond);

// Case-insensitive partial locate that scans every row (no match).
void BM_LocatePartialNoMatch(benchmark::State& state)
{
    database();
    rt::Dataset ds(database().db, kSql);
    ds.open();
    ds.setOrder(u"shortname"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.locate(u"shortname"_s, u"нет такого"_s,
                                           rt::Dataset::CaseInsensitive | rt::Dataset::PartialKey));
}
BENCHMARK(BM_LocatePartialNoMatch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
