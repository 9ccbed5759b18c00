// The name search on a demo register (TALVEN_BENCH_REGISTER: a folder made by
// `talven-admin demo DIR --organisations N`), beside the plain lower-case
// LIKE of the same text. Each iteration runs both queries through the bare
// sqlite3_step loop, the plain one first, then the list itself re-run with
// the search condition; the counters give the medians and the median of the
// iterations' ratios (steadier than two benchmarks' ratio on a shared
// machine). On a register on a server (TALVEN_BENCH_REGISTER a folder whose
// talven.ini names it) both queries are read through the engine instead.
// kept:1 runs the search as the program does on a register that
// keeps the folded names (a demo register does), kept:0 the condition that
// folds every name as it is searched. The duplicate look-up of the card is
// timed on its own.
#include "data/NameRules.h"
#include "reports/DBMod.h"

#include "support/BareLoop.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

TDBMod& module()
{
    static TDBMod* m = [] {
        const QByteArray dir = qgetenv("TALVEN_BENCH_REGISTER");
        if (dir.isEmpty()) {
            std::fprintf(stderr, "set TALVEN_BENCH_REGISTER to a folder made by talven-admin demo\n");
            std::exit(1);
        }
        QDir::setCurrent(QString::fromLocal8Bit(dir));
        TDBModData::ConnectFailedDelayMs = 0;
        auto* mod = new TDBMod;
        if (mod->ConnectFailed) {
            std::fprintf(stderr, "no register in %s\n", dir.constData());
            std::exit(1);
        }
        mod->myOrgs->open();
        return mod;
    }();
    return *m;
}

const QStringList& texts()
{
    static const QStringList list{u"северянка"_s, u"завод"_s, u"леспромхоз северянка"_s,
                                  u"ифнс россии № 116"_s};
    return list;
}

// The rows of a query, every column read: by the bare loop on a file, by
// the engine's statement on a server (the bare loop reads a file only).
qint64 readRows(rt::Connection& db, const QString& sql)
{
    if (db.kind() == rt::Connection::Kind::File)
        return bench::readEveryColumn(db, sql).rows;
    rt::Statement st(db, sql);
    qint64 rows = 0, sink = 0;
    while (st.step()) {
        ++rows;
        for (int c = 0; c < st.columnCount(); ++c)
            sink += st.text(c).size();
    }
    benchmark::DoNotOptimize(sink);
    return rows;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// state.range(0): the text's index in texts(); state.range(1): kept folds.
void BM_NameSearch_x_PlainLike(benchmark::State& state)
{
    TDBMod& m = module();
    const QString text = texts().at(state.range(0));
    if (state.range(1) != 0 && !m.HasNameFolds) {
        state.SkipWithError("the register keeps no folded names (talven-admin upgrade)");
        return;
    }
    const QString plain = u"SELECT * FROM organisations WHERE my_lower(shortname) LIKE '%"_s + text + u"%'"_s;
    const QString condition =
        state.range(1) != 0 ? m.NameSearchCondition(text) : data::nameSearchCondition(text);
    const QString search = u"SELECT * FROM organisations WHERE "_s + condition;
    std::vector<double> plainMs, searchMs, listMs, ratios;
    qint64 plainRows = 0, searchRows = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        plainRows = readRows(m.myServer, plain);
        plainMs.push_back(msSince(t0));
        t0 = std::chrono::steady_clock::now();
        searchRows = readRows(m.myServer, search);
        searchMs.push_back(msSince(t0));
        ratios.push_back(searchMs.back() / plainMs.back());
        // The list: back to all rows (untimed), then narrowed by the search.
        m.myOrgs->setFilter(QString());
        t0 = std::chrono::steady_clock::now();
        m.myOrgs->setFilter(condition);
        benchmark::DoNotOptimize(m.myOrgs->recordCount());
        listMs.push_back(msSince(t0));
    }
    state.counters["plain_ms"] = median(plainMs);
    state.counters["search_ms"] = median(searchMs);
    state.counters["x_plain"] = median(ratios);
    state.counters["list_ms"] = median(listMs);
    state.counters["plain_rows"] = double(plainRows);
    state.counters["found_rows"] = double(searchRows);
}

// The card's look-up before a new organisation is stored.
void BM_SameNames(benchmark::State& state)
{
    TDBMod& m = module();
    for (auto _ : state)
        benchmark::DoNotOptimize(m.FindSameNames(u"ООО «Леспромхоз «Северянка»»"_s, QVariant()));
}

BENCHMARK(BM_NameSearch_x_PlainLike)
    ->ArgNames({"text", "kept"})
    ->ArgsProduct({{0, 1, 2, 3}, {1, 0}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameNames)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
