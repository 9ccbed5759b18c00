// The register on a database server (ServerRegister.h): the organisations
// list of the data module opened and re-filtered beside psql copying the same
// rows to /dev/null in the same iteration (x_psql: the median of the
// iterations' ratios), the same rows read by bare libpq in three ways (the
// whole result at once, one row at a time, a cursor fetching some thousands
// at a time), a post of one field, and eight programs posting at once, on the
// server and on the file.
//
// Eight programs: each runs this executable with --worker DIR (a working
// folder, its talven.ini naming the server or its talvendata.sdb the file)
// and makes TALVEN_BENCH_CHANGES (1000) changes to a random one of the first
// TALVEN_BENCH_HOT (100) organisations the way the program makes them (read
// the row afresh, set the field, the guarded post; on a conflict read afresh
// and again), each adding a mark of its own to hist_refer (a counter would
// not do: the program takes another's change to the value it sets itself as
// agreement), and every 50th change a new organisation numbered in one
// sub-branch shared by all. Afterwards: lost = changes posted less the marks
// found, duplicates = numbers of that sub-branch held more than once.

#include "reports/DBMod.h"

#include "ServerRegister.h"
#include "support/Memory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <libpq-fe.h>

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

bench::ServerRegister& reg()
{
    static bench::ServerRegister r;
    return r;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The data module of a working folder (talven.ini names the server).
TDBMod& module()
{
    static TDBMod* mod = [] {
        QDir::setCurrent(reg().workDir());
        TDBMod::ConnectFailedDelayMs = 0;
        auto* m = new TDBMod;
        if (m->ConnectFailed)
            bench::giveUp(u"no connection to the server: "_s + m->ConnectProblem);
        return m;
    }();
    return *mod;
}

const QString kList = u"SELECT * FROM organisations"_s;

QString query(const QString& condition)
{
    return condition.isEmpty() ? kList : kList + u" WHERE "_s + condition;
}

// psql copying the rows of the query to /dev/null: the wall time of the
// process, its start and connection included.
double psqlMs(const QString& sql)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(u"psql"_s,
            {u"-X"_s, u"-q"_s, u"-d"_s, reg().uri(), u"-c"_s, u"\\copy ("_s + sql + u") TO '/dev/null'"_s});
    if (!p.waitForFinished(600'000) || p.exitCode() != 0)
        bench::giveUp(u"psql failed: "_s + QString::fromLocal8Bit(p.readAllStandardError()));
    return double(t.nsecsElapsed()) / 1e6;
}

void report(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& psql)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(ours[i] / psql[i]);
    state.counters["ours_ms"] = median(ours);
    state.counters["psql_ms"] = median(psql);
    state.counters["x_psql"] = median(ratios);
    state.counters["rows"] = double(module().myOrgs->recordCount());
}

// (a) The list opened, beside psql copying the same rows.
void BM_Open(benchmark::State& state)
{
    TDBMod& m = module();
    m.myOrgs->setFilter(QString());
    m.myOrgs->setOrder(QString());
    std::vector<double> ours, psql;
    double growth = 0;
    for (auto _ : state) {
        m.myOrgs->close();
        psql.push_back(psqlMs(kList));
        bench::resetPeak();
        const double before = bench::residentMiB();
        QElapsedTimer t;
        t.start();
        m.myOrgs->open();
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        state.SetIterationTime(ours.back() / 1000);
        growth = std::max(growth, bench::peakMiB() - before);
    }
    report(state, ours, psql);
    // The peak above the resident size before the open (clean in a process
    // that runs this benchmark alone; the list's rows included).
    state.counters["peak_growth_MiB"] = growth;
    state.counters["list_MiB"] = bench::residentMiB();
}

const QStringList kConditions{u"ownership = 3"_s, u"my_lower(shortname) LIKE '%школа%'"_s};

// (b) A condition applied to the whole list, beside psql copying the rows
// it leaves; the way back to the whole list is not timed.
void BM_Filter(benchmark::State& state)
{
    TDBMod& m = module();
    const QString condition = kConditions[int(state.range(0))];
    m.myOrgs->setOrder(QString());
    m.myOrgs->setFilter(QString());
    if (!m.myOrgs->isOpen())
        m.myOrgs->open();
    std::vector<double> ours, psql;
    int rows = 0;
    for (auto _ : state) {
        psql.push_back(psqlMs(query(condition)));
        QElapsedTimer t;
        t.start();
        m.myOrgs->setFilter(condition);
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        state.SetIterationTime(ours.back() / 1000);
        rows = m.myOrgs->recordCount();
        m.myOrgs->setFilter(QString());
    }
    report(state, ours, psql);
    state.counters["rows"] = double(rows);
}

// The bare references: every value of every row of the list read through
// libpq on one connection, no conversion and no copy.
struct Bare {
    PGconn* conn = nullptr;
    Bare()
    {
        conn = PQconnectdb(reg().uri().toUtf8().constData());
        if (PQstatus(conn) != CONNECTION_OK)
            bench::giveUp(u"libpq: "_s + QString::fromUtf8(PQerrorMessage(conn)));
    }
    ~Bare() { PQfinish(conn); }
    static qint64 readAll(const PGresult* r)
    {
        qint64 sink = 0;
        const int n = PQnfields(r);
        for (int row = 0, rows = PQntuples(r); row < rows; ++row) {
            for (int c = 0; c < n; ++c)
                sink += PQgetlength(r, row, c) + PQgetvalue(r, row, c)[0];
        }
        return sink;
    }
    void command(const char* sql)
    {
        PGresult* r = PQexec(conn, sql);
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            bench::giveUp(u"libpq: "_s + QString::fromUtf8(PQerrorMessage(conn)));
        PQclear(r);
    }
};

// Argument 0: the whole result at once; 1: one row at a time (single-row
// mode); n > 1: a cursor fetching n rows at a time inside a transaction.
void BM_Libpq(benchmark::State& state)
{
    Bare b;
    const QByteArray sql = kList.toUtf8();
    const long chunk = long(state.range(0));
    qint64 rows = 0;
    double growth = 0;
    for (auto _ : state) {
        qint64 sink = 0;
        rows = 0;
        bench::resetPeak();
        const double before = bench::residentMiB();
        if (chunk == 0) {
            PGresult* r = PQexecParams(b.conn, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
            sink += Bare::readAll(r);
            rows += PQntuples(r);
            PQclear(r);
        } else if (chunk == 1) {
            PQsendQueryParams(b.conn, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
            PQsetSingleRowMode(b.conn);
            while (PGresult* r = PQgetResult(b.conn)) {
                sink += Bare::readAll(r);
                rows += PQntuples(r);
                PQclear(r);
            }
        } else {
            b.command("BEGIN");
            b.command(("DECLARE bench_rows NO SCROLL CURSOR FOR " + sql).constData());
            const QByteArray fetch = "FETCH " + QByteArray::number(qlonglong(chunk)) + " FROM bench_rows";
            for (;;) {
                PGresult* r = PQexec(b.conn, fetch.constData());
                const int n = PQntuples(r);
                sink += Bare::readAll(r);
                rows += n;
                PQclear(r);
                if (n < chunk)
                    break;
            }
            b.command("COMMIT");
        }
        benchmark::DoNotOptimize(sink);
        growth = std::max(growth, bench::peakMiB() - before);
    }
    state.counters["rows"] = double(rows);
    state.counters["peak_growth_MiB"] = growth;
}

// (c) One field of one organisation changed and posted through the data
// module's list (its numbering check and the guarded UPDATE included).
void BM_Post(benchmark::State& state)
{
    TDBMod& m = module();
    m.myOrgs->setOrder(QString());
    m.myOrgs->setFilter(QString());
    if (!m.myOrgs->isOpen())
        m.myOrgs->open();
    const int rows = m.myOrgs->recordCount();
    std::vector<double> times;
    qlonglong n = 0;
    for (auto _ : state) {
        m.myOrgs->moveTo(int(QRandomGenerator::global()->bounded(rows)));
        QElapsedTimer t;
        t.start();
        m.myOrgs->setValue(u"director"_s, u"Новый руководитель %1"_s.arg(++n));
        m.myOrgs->post();
        times.push_back(double(t.nsecsElapsed()) / 1e3);
        state.SetIterationTime(times.back() / 1e6);
    }
    state.counters["median_us"] = median(times);
}

// The reference of a post: the plain UPDATE by key through libpq, one
// prepared statement, its parameters as text.
void BM_PostBare(benchmark::State& state)
{
    Bare b;
    const int rows = module().myOrgs->recordCount();
    PGresult* p =
        PQprepare(b.conn, "upd", "UPDATE organisations SET director = $1 WHERE id = $2", 0, nullptr);
    PQclear(p);
    std::vector<double> times;
    qlonglong n = 0;
    for (auto _ : state) {
        const QByteArray value = u"Руководитель %1"_s.arg(++n).toUtf8();
        const QByteArray id = QByteArray::number(1 + QRandomGenerator::global()->bounded(rows));
        const char* values[2] = {value.constData(), id.constData()};
        QElapsedTimer t;
        t.start();
        PGresult* r = PQexecPrepared(b.conn, "upd", 2, values, nullptr, nullptr, 0);
        PQclear(r);
        times.push_back(double(t.nsecsElapsed()) / 1e3);
        state.SetIterationTime(times.back() / 1e6);
    }
    state.counters["median_us"] = median(times);
}

// ---- eight programs at once ---------------------------------------------------

int envInt(const char* name, int fallback)
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : v.toInt();
}

constexpr int kWorkers = 8;
const QString kMarks = u"hist_refer"_s;
constexpr int kNewEvery = 50;

// One program's changes; prints "posts conflicts created failures loop_ms".
int worker(const QString& dir)
{
    QDir::setCurrent(dir);
    TDBMod::ConnectFailedDelayMs = 0;
    TDBMod m;
    if (m.ConnectFailed) {
        QTextStream(stderr) << m.ConnectProblem << '\n';
        return 1;
    }
    rt::Dataset& orgs = *m.myOrgs;
    if (!orgs.isOpen())
        orgs.open();
    const int changes = envInt("TALVEN_BENCH_CHANGES", 1000);
    const int hot = envInt("TALVEN_BENCH_HOT", 100);
    const qlonglong subbranch = qEnvironmentVariable("TALVEN_BENCH_SUBBRANCH").toLongLong();
    const qlonglong branch = qEnvironmentVariable("TALVEN_BENCH_BRANCH").toLongLong();
    const QString me = qEnvironmentVariable("TALVEN_BENCH_WORKER");
    // The rows of the organisations changed, by key (the list's rows stay
    // where they are; new ones come at its end).
    std::vector<int> rowOf(size_t(hot) + 1, -1);
    const int idColumn = orgs.columnIndex(u"id"_s);
    for (int r = 0; r < orgs.recordCount(); ++r) {
        const qlonglong id = orgs.value(r, idColumn).toLongLong();
        if (id >= 1 && id <= hot)
            rowOf[size_t(id)] = r;
    }
    int posts = 0, conflicts = 0, created = 0, failures = 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < changes; ++i) {
        const qlonglong id = 1 + QRandomGenerator::global()->bounded(hot);
        if (rowOf[size_t(id)] < 0) {
            QTextStream(stderr) << "no organisation " << id << '\n';
            return 2;
        }
        orgs.moveTo(rowOf[size_t(id)]);
        // A change no other program makes: a mark of its own added to the
        // text (two programs storing the same value would agree).
        const QString mark = u"%1.%2;"_s.arg(me).arg(i);
        for (int attempt = 0;; ++attempt) {
            try {
                m.ReadOrgAfresh();
                orgs.setValue(kMarks, orgs.value(kMarks).toString() + mark);
                orgs.post();
                ++posts;
                break;
            } catch (const rt::RowConflictError&) {
                ++conflicts;
            } catch (const rt::DbError& e) {
                ++failures; // busy past the wait: tried again
                if (attempt > 100) {
                    QTextStream(stderr) << e.message() << '\n';
                    return 3;
                }
            }
            orgs.cancel();
        }
        if (i % kNewEvery == kNewEvery - 1) {
            for (int attempt = 0;; ++attempt) {
                try {
                    m.NewOrganisation(quint16(branch), quint16(subbranch), u"B"_s);
                    orgs.setValue(u"shortname"_s, u"Новая организация %1"_s.arg(i));
                    orgs.post();
                    ++created;
                    break;
                } catch (const rt::DbError& e) {
                    ++failures;
                    if (attempt > 100) {
                        QTextStream(stderr) << e.message() << '\n';
                        return 3;
                    }
                }
                orgs.cancel();
            }
        }
    }
    QTextStream(stdout) << posts << ' ' << conflicts << ' ' << created << ' ' << failures << ' '
                        << t.elapsed() << '\n';
    return 0;
}

qlonglong single(rt::Connection& db, const QString& sql)
{
    rt::Statement st(db, sql);
    st.step();
    return st.int64(0);
}

// Argument 0: the server, 1: a copy of the file.
void BM_Programs(benchmark::State& state)
{
    const bool file = state.range(0) == 1;
    QString dir = reg().workDir();
    if (file) {
        dir = reg().scratch(u"filework"_s);
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        if (!QFile::copy(reg().fileDir() + u"/talvendata.sdb"_s, dir + u"/talvendata.sdb"_s))
            bench::giveUp(u"cannot copy the register"_s);
    }
    rt::Connection db;
    if (file)
        db.open(dir + u"/talvendata.sdb"_s, rt::Connection::Options{});
    else
        db.openServer(reg().uri());
    const int hot = envInt("TALVEN_BENCH_HOT", 100);
    // The marks the programs' changes left in the organisations changed.
    auto marks = [&] {
        rt::Statement st(db, u"SELECT %1 FROM organisations WHERE id <= %2"_s.arg(kMarks).arg(hot));
        qlonglong n = 0;
        while (st.step())
            n += st.text(0).count(u';');
        return n;
    };
    rt::Statement first(db, u"SELECT branch, subbranch FROM organisations WHERE id = 1"_s);
    first.step();
    const qlonglong branch = first.int64(0), subbranch = first.int64(1);
    first.reset();
    const QString dupes = u"SELECT COALESCE(SUM(n - 1), 0) FROM (SELECT COUNT(*) AS n FROM organisations "
                          u"WHERE subbranch = %1 GROUP BY num) AS t"_s.arg(subbranch);
    const qlonglong marksBefore = marks();
    const qlonglong dupesBefore = single(db, dupes);
    qlonglong posts = 0, conflicts = 0, created = 0, failures = 0;
    double loopMs = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        std::vector<std::unique_ptr<QProcess>> ps;
        for (int i = 0; i < kWorkers; ++i) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"TALVEN_BENCH_BRANCH"_s, QString::number(branch));
            env.insert(u"TALVEN_BENCH_SUBBRANCH"_s, QString::number(subbranch));
            env.insert(u"TALVEN_BENCH_WORKER"_s, QString::number(i + 1));
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::SeparateChannels);
            p->start(QCoreApplication::applicationFilePath(), {u"--worker"_s, dir});
            ps.push_back(std::move(p));
        }
        for (auto& p : ps) {
            if (!p->waitForFinished(3'600'000) || p->exitCode() != 0)
                bench::giveUp(u"a worker failed (%1): "_s.arg(p->exitCode()) +
                              QString::fromLocal8Bit(p->readAllStandardError()));
            const QStringList f = QString::fromUtf8(p->readAllStandardOutput()).split(u' ');
            posts += f.value(0).toLongLong();
            conflicts += f.value(1).toLongLong();
            created += f.value(2).toLongLong();
            failures += f.value(3).toLongLong();
            loopMs = std::max(loopMs, f.value(4).toDouble());
        }
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    }
    const qlonglong grown = marks() - marksBefore;
    state.counters["posts"] = double(posts);
    state.counters["lost"] = double(posts - grown);
    state.counters["conflicts"] = double(conflicts);
    state.counters["busy_retries"] = double(failures);
    state.counters["created"] = double(created);
    state.counters["duplicates"] = double(single(db, dupes) - dupesBefore);
    state.counters["posts_per_s"] = loopMs > 0 ? double(posts + created) / (loopMs / 1000) : 0;
}

BENCHMARK(BM_Open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Filter)
    ->ArgName("condition")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK(BM_Libpq)
    ->ArgName("chunk")
    ->Arg(0)
    ->Arg(1)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_Post)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(BM_PostBare)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(BM_Programs)
    ->ArgName("file")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && QByteArrayView(argv[1]) == "--worker")
        return worker(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
