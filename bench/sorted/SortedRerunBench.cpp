// Re-runs of the organisations list while it is ordered by name (as after a
// title click or a search of four letters), each beside the bare
// sqlite3_step loop over the same query. The register is made by the
// administrator's tool: TALVEN_BENCH_ORGANISATIONS organisations (default
// 100,000). Every benchmark sets up its own state before its timed loop, so
// none depends on another or on the run order.
//
// Memory: run one benchmark alone (--benchmark_filter) for a clean peak;
// held_MiB is the resident size after opening the list ordered by name,
// peak_MiB the process's peak after the re-runs.
//
// x_bare: each iteration of a re-run also times the bare loop over the
// query it goes to, just before it (outside the timing); x_bare is the median
// of the iterations' ratios, which holds steadier than a ratio of two
// benchmarks when the machine's speed drifts between them.

#include "runtime/db/Dataset.h"
#include "runtime/sqlite/Sqlite.h"

#include "support/BareLoop.h"
#include "support/DemoRegister.h"
#include "support/Memory.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSql = u"SELECT * FROM organisations"_s;
const QString kNarrow = u"ownership = 1"_s;
const QString kOther = u"ownership = 2"_s;

int organisations()
{
    const QByteArray n = qgetenv("TALVEN_BENCH_ORGANISATIONS");
    return n.isEmpty() ? 100000 : n.toInt();
}

// TALVEN_BENCH_REGISTER names a folder holding a register made before (to
// run the benchmarks again on a large one without making it each time).
struct Register {
    QTemporaryDir dir;
    rt::Connection db;
    Register()
    {
        QString path = qEnvironmentVariable("TALVEN_BENCH_REGISTER");
        if (path.isEmpty()) {
            path = dir.path();
            bench::makeDemoRegister(QString::fromUtf8(TALVEN_ADMIN_PATH), path, organisations());
        }
        db.open(path + u"/talvendata.sdb"_s, rt::Connection::Options{});
    }
};

Register& reg()
{
    static Register r;
    return r;
}

QString where(const QString& filter)
{
    return filter.isEmpty() ? kSql : kSql + u"\nWHERE "_s + filter;
}

long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// The ratios of the re-runs to the bare loop, an iteration each, and the
// page faults of the re-runs.
class PairedRatio {
public:
    explicit PairedRatio(QString sql) : sql_(std::move(sql)) {}
    // Times the bare loop; the caller has paused the benchmark's timing.
    void bare()
    {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(bench::readEveryColumn(reg().db, sql_).sink);
        bareNs_ = double(t.nsecsElapsed());
        faults_ -= minorFaults();
        timer_.start();
    }
    // Ends the iteration's own timing, started at the end of bare().
    void done()
    {
        ratios_.push_back(double(timer_.nsecsElapsed()) / bareNs_);
        faults_ += minorFaults();
    }
    void report(benchmark::State& state)
    {
        if (ratios_.empty())
            return;
        std::sort(ratios_.begin(), ratios_.end());
        state.counters["x_bare"] = ratios_[ratios_.size() / 2];
        state.counters["faults"] = double(faults_) / double(ratios_.size());
    }

private:
    QString sql_;
    QElapsedTimer timer_;
    double bareNs_ = 1;
    std::vector<double> ratios_;
    long faults_ = 0; // minor page faults of the re-runs
};

// The list open, ordered by name, with `from` in force.
std::unique_ptr<rt::Dataset> sortedList(benchmark::State& state, const QString& from)
{
    // Measured at the first opening of the process only: memory freed later
    // stays with the allocator and is reused without growing the process.
    static double held = -1;
    auto ds = std::make_unique<rt::Dataset>(reg().db, kSql);
    const double before = bench::residentMiB();
    ds->setOrder(u"shortname"_s);
    ds->open();
    if (held < 0)
        held = bench::residentMiB() - before;
    state.counters["held_MiB"] = held;
    ds->setFilter(from);
    return ds;
}

void BM_Bare(benchmark::State& state, QString filter)
{
    reg();
    const QString sql = where(filter);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::readEveryColumn(reg().db, sql).sink);
}
BENCHMARK_CAPTURE(BM_Bare, all, QString())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, narrow, kNarrow)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, other, kOther)->Unit(benchmark::kMillisecond);

// Each iteration goes from `from` to `to`; the way back is not timed.
void BM_SortedRerun(benchmark::State& state, QString from, QString to)
{
    reg();
    auto ds = sortedList(state, from);
    PairedRatio paired(where(to));
    for (auto _ : state) {
        state.PauseTiming();
        paired.bare();
        state.ResumeTiming();
        ds->setFilter(to);
        benchmark::DoNotOptimize(ds->recordCount());
        paired.done();
        state.PauseTiming();
        ds->setFilter(from);
        state.ResumeTiming();
    }
    paired.report(state);
    state.counters["peak_MiB"] = bench::peakMiB();
}
BENCHMARK_CAPTURE(BM_SortedRerun, narrow_to_all, kNarrow, QString())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SortedRerun, all_to_narrow, QString(), kNarrow)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SortedRerun, narrow_to_other, kNarrow, kOther)->Unit(benchmark::kMillisecond);

// The same re-run with no order in force, for the cost of reading alone.
void BM_UnsortedRerun(benchmark::State& state)
{
    reg();
    rt::Dataset ds(reg().db, kSql);
    ds.open();
    ds.setFilter(kNarrow);
    for (auto _ : state) {
        ds.setFilter(QString());
        benchmark::DoNotOptimize(ds.recordCount());
        state.PauseTiming();
        ds.setFilter(kNarrow);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UnsortedRerun)->Unit(benchmark::kMillisecond);

// The same query again ("Показать полный список" on the full list).
void BM_SortedRefresh(benchmark::State& state)
{
    reg();
    auto ds = sortedList(state, QString());
    PairedRatio paired(kSql);
    for (auto _ : state) {
        state.PauseTiming();
        paired.bare();
        state.ResumeTiming();
        ds->refresh();
        benchmark::DoNotOptimize(ds->recordCount());
        paired.done();
    }
    paired.report(state);
    state.counters["peak_MiB"] = bench::peakMiB();
}
BENCHMARK(BM_SortedRefresh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
