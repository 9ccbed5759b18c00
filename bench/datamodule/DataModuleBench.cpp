// The organisations list on a large register: opening it, re-running it with
// a filter, ordering it by name and locating a name, each beside a bare
// sqlite3_step loop over the same query that reads every column. The data
// module lives for the whole process; every benchmark sets the list's
// condition and order before its timed loop (listFrom), so none depends on
// another or on the run order, and the cases ordered by name are benchmarks of
// their own.
#include "data/Schema.h"
#include "reports/DBMod.h"

#include "support/BareLoop.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Organisations = 100000;

class Register {
public:
    Register()
    {
        QDir::setCurrent(dir_.path());
        rt::Connection db;
        rt::Connection::Options o;
        o.create = true;
        db.open(dir_.filePath(u"talvendata.sdb"_s), o);
        data::createSchema(db);
        rt::Transaction tx(db);
        rt::Statement ins(
            db, u"INSERT INTO organisations (branch, subbranch, num, code, shortname, address, "
                u"date_of_origin, ownership, profile, form_recieve, director, vicedirector, "
                u"arch_responsible, notes, doctypes, kurator_id, nextcheck, arch_address, arch_area, "
                u"arch_fondcount, arch_workload, arch_staff, date_regulation, date_komission, "
                u"date_instruction, date_nomenclature, date_description, year_description_ls, "
                u"date_movement, year_transfer_ls, store_years, storage, heating, stellage, boards, "
                u"fire_signals, intr_signals, reading_hall, th_regime, hist_refer) VALUES "
                u"(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,"
                u"?23,?24,?25,?26,?27,?28,?29,?30,?31,?32,?33,?34,?35,?36,?37,?38,?39,?40)"_s);
        QRandomGenerator rnd(7);
        const QStringList kinds{u"МБОУ «Средняя общеобразовательная школа № "_s,
                                u"ГБУЗ «Городская больница № "_s, u"ООО «Завод металлоконструкций № "_s,
                                u"Администрация сельского поселения № "_s};
        for (int i = 1; i <= Organisations; ++i) {
            const int sub = 1 + int(rnd.bounded(60));
            const QVariant year = qlonglong(1990 + rnd.bounded(35));
            const QVariantList v{qlonglong(1 + sub / 6),
                                 qlonglong(sub),
                                 qlonglong(i),
                                 u"01.02-"_s + QString::number(i),
                                 kinds[int(rnd.bounded(4))] + QString::number(i) + u"»"_s,
                                 u"г. Тальск, ул. Ленина, д. "_s + QString::number(i),
                                 u"1975-04-12"_s,
                                 qlonglong(1 + rnd.bounded(4)),
                                 qlonglong(2),
                                 qlonglong(1),
                                 u"Иванов Иван Иванович"_s,
                                 u"Петров Пётр Петрович"_s,
                                 u"Сидорова Анна Сергеевна"_s,
                                 u"ИНН 7701234567"_s,
                                 qlonglong(3),
                                 qlonglong(1 + rnd.bounded(8)),
                                 (i % 3) ? QVariant(u"2021-06-15"_s) : QVariant(),
                                 u"г. Тальск, ул. Мира, д. 1"_s,
                                 12.5,
                                 qlonglong(3),
                                 qlonglong(40),
                                 qlonglong(2),
                                 year,
                                 year,
                                 year,
                                 year,
                                 year,
                                 year,
                                 year,
                                 year,
                                 qlonglong(5),
                                 qlonglong(2),
                                 qlonglong(1),
                                 qlonglong(2),
                                 qlonglong(1),
                                 qlonglong(1),
                                 qlonglong(0),
                                 qlonglong(1),
                                 qlonglong(1),
                                 u"Образована в 1975 году."_s};
            for (int c = 0; c < v.size(); ++c)
                ins.bind(c + 1, v[c]);
            ins.exec();
            ins.reset();
        }
        tx.commit();
    }

private:
    QTemporaryDir dir_;
};

Register& reg()
{
    static Register r;
    return r;
}

TDBMod& module()
{
    reg();
    static TDBMod* mod = [] {
        TDBMod::ConnectFailedDelayMs = 0;
        return new TDBMod;
    }();
    return *mod;
}

// The list open with `filter` in force and ordered by name or not at all.
TDBMod& listFrom(const QString& filter, bool byName)
{
    TDBMod& m = module();
    m.myOrgs->setOrder(byName ? u"shortname ASC"_s : QString());
    m.myOrgs->setFilter(filter);
    if (!m.myOrgs->isOpen())
        m.myOrgs->open();
    return m;
}

void bareLoop(benchmark::State& state, const QString& sql)
{
    TDBMod& m = module();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::readEveryColumn(m.myServer, sql).sink);
}

void maxRss(benchmark::State& state)
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["max_rss_MB"] = double(u.ru_maxrss) / 1024.0;
}

void BM_Bare_Open(benchmark::State& state)
{
    bareLoop(state, u"SELECT * FROM organisations"_s);
}

void BM_Orgs_Open(benchmark::State& state)
{
    TDBMod& m = module();
    for (auto _ : state) {
        m.myOrgs->close();
        m.myOrgs->setFilter(QString());
        m.myOrgs->setOrder(QString());
        m.myOrgs->open();
        benchmark::DoNotOptimize(m.myOrgs->recordCount());
    }
    maxRss(state);
}

void BM_Bare_Filter(benchmark::State& state)
{
    bareLoop(state, u"SELECT * FROM organisations WHERE ownership=3"_s);
}

// Argument 1: ordered by name while the condition changes, 0: no order.
void BM_Orgs_Filter(benchmark::State& state)
{
    TDBMod& m = listFrom(u"ownership=3"_s, state.range(0) != 0);
    bool spaced = false;
    for (auto _ : state) {
        // The same condition in two spellings alternates, so that every
        // iteration, the first too, runs the query.
        spaced = !spaced;
        m.myOrgs->setFilter(spaced ? u"ownership = 3"_s : u"ownership=3"_s);
        benchmark::DoNotOptimize(m.myOrgs->recordCount());
    }
    maxRss(state);
}

void BM_Bare_OrderByName(benchmark::State& state)
{
    bareLoop(state, u"SELECT * FROM organisations ORDER BY shortname"_s);
}

// Every iteration flips the direction, the first too.
void BM_Orgs_OrderByName(benchmark::State& state)
{
    TDBMod& m = listFrom(QString(), true);
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        m.myOrgs->setOrder(descending ? u"shortname DESC"_s : u"shortname ASC"_s);
        benchmark::DoNotOptimize(m.myOrgs->currentRow());
    }
}

void BM_Bare_LocateByName(benchmark::State& state)
{
    bareLoop(state, u"SELECT * FROM organisations WHERE my_lower(shortname) LIKE '%больница № 9999%'"_s);
}

// The full list already ordered by name (as after the fourth letter of a
// search): the timing is the locate alone.
void BM_Orgs_LocateByName(benchmark::State& state)
{
    TDBMod& m = listFrom(QString(), true);
    for (auto _ : state) {
        m.myOrgs->first();
        benchmark::DoNotOptimize(m.LocateOrgByName(u"БОЛЬНИЦА № 9999"_s));
    }
}

BENCHMARK(BM_Bare_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Orgs_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_Filter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Orgs_Filter)->ArgName("sorted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_OrderByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Orgs_OrderByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_LocateByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Orgs_LocateByName)->Unit(benchmark::kMillisecond);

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
