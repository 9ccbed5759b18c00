// A post with the change log against the same post without it, on a register
// of 100,000 organisations: move to a row, set one field, post. With the log
// the post also writes its entry, and both share one transaction; a detail
// row's entry looks up its organisation's code and name as well.
//
// log:1 posts through a dataset with the change log as its write observer,
// log:0 through one without; sync:0 runs with synchronous=OFF, so the
// commit's disk flush does not hide the statements' own cost.

#include "data/ChangeLog.h"
#include "data/Schema.h"
#include "runtime/db/Dataset.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kRows = 100000;

struct Register {
    QTemporaryDir dir;
    rt::Connection db;
    std::unique_ptr<data::ChangeLog> log;

    Register()
    {
        rt::Connection::Options o;
        o.create = true;
        o.busyTimeoutMs = 125;
        o.busyRetryMs = 5000;
        db.open(dir.filePath(u"talvendata.sdb"_s), o);
        data::createSchema(db);
        data::createChangeLog(db);
        rt::Transaction t(db);
        rt::Statement org(db,
                          u"INSERT INTO organisations (branch, subbranch, num, code, shortname, director, "
                          u"address, profile) VALUES (1, ?, ?, ?, ?, ?, ?, 2)"_s);
        rt::Statement doc(db, u"INSERT INTO documents (org_id, doctype, total, date_s, date_e) "
                              u"VALUES (?, 1, ?, 1990, 2020)"_s);
        for (int i = 1; i <= kRows; ++i) {
            org.bind(1, qlonglong(i % 60))
                .bind(2, qlonglong(i))
                .bind(3, u"01.02-%1"_s.arg(i))
                .bind(4, u"Организация %1"_s.arg(i))
                .bind(5, u"Руководитель %1"_s.arg(i))
                .bind(6, u"г. Тальск, ул. Ленина, д. %1"_s.arg(i));
            org.exec();
            org.reset();
            doc.bind(1, qlonglong(i)).bind(2, qlonglong(i % 500));
            doc.exec();
            doc.reset();
        }
        t.commit();
        log = std::make_unique<data::ChangeLog>(db);
    }
};

Register& theRegister()
{
    static Register r;
    return r;
}

void post(benchmark::State& state, const QString& table, const QString& column)
{
    Register& r = theRegister();
    r.db.exec(state.range(1) ? u"PRAGMA synchronous = FULL"_s : u"PRAGMA synchronous = OFF"_s);
    rt::Dataset ds(r.db, u"SELECT * FROM "_s + table);
    if (state.range(0))
        ds.setWriteObserver(r.log.get());
    ds.open();
    const bool text = column == u"director";
    qlonglong n = 0;
    for (auto _ : state) {
        ds.moveTo(int(QRandomGenerator::global()->bounded(kRows)));
        ++n;
        ds.setValue(column, text ? QVariant(u"Новый руководитель %1"_s.arg(n)) : QVariant(1000 + n));
        ds.post();
    }
}

void BM_PostOrganisation(benchmark::State& state)
{
    post(state, u"organisations"_s, u"director"_s);
}

void BM_PostDocument(benchmark::State& state)
{
    post(state, u"documents"_s, u"total"_s);
}

BENCHMARK(BM_PostOrganisation)
    ->ArgNames({"log", "sync"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostDocument)
    ->ArgNames({"log", "sync"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
