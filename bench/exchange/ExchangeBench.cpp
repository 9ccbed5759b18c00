// Exchange of a whole register (talven-admin demo, 100,000 organisations by
// default, TALVEN_BENCH_ORGANISATIONS) beside bare references doing the same
// work (References.h):
// - the register workbook written by our export, at the program's deflate
//   level 1 and at libxlsxwriter's 6, beside libxlsxwriter writing the same
//   cells from a bare sqlite3_step loop over the export's own queries, in its
//   default and its constant-memory mode;
// - that workbook imported (check and run, as talven-admin import does) into
//   an empty register made by talven-admin init (which keeps a change log,
//   so every field imported is logged; once more into a copy without the
//   log), beside our workbook reader and a bare loop of prepared inserts of
//   the same rows in one transaction, and the same loop writing the same
//   change log entries with one prepared insert;
// - the EAC-CPF records written as a zip, beside the same text appended to a
//   string from bare loops and stored by libzip at the same level, 6.
// Both sides read the register inside the timing; each iteration imports into
// a fresh copy of the empty register (the copy is not timed). Each side is
// run once more in a freshly started process for its peak resident growth.
#include "data/exchange/EacExport.h"
#include "data/exchange/RegisterImport.h"
#include "data/exchange/RegisterWorkbook.h"
#include "runtime/sqlite/Sqlite.h"
#include "runtime/xlsx/Package.h"
#include "runtime/xlsx/Workbook.h"

#include "References.h"
#include "support/DemoRegister.h"
#include "support/Memory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Paths {
    QString source;   // the demo register
    QString empty;    // an empty register
    QString workbook; // the demo register's workbook, as our export writes it
    QString out;      // what a benchmark writes
    QString target;   // the copy of the empty register an import fills
};
Paths paths;

// A fresh copy of the empty register; for the unlogged import, without its
// change log.
void freshTarget(const std::string& side)
{
    QFile::remove(paths.target);
    if (!QFile::copy(paths.empty, paths.target)) {
        std::fprintf(stderr, "cannot copy the empty register\n");
        std::exit(1);
    }
    if (side == "import-unlogged") {
        rt::Connection db;
        db.open(paths.target, {});
        db.exec(u"DROP TABLE change_log"_s);
    }
}

long long importWorkbook(int)
{
    rt::Connection db;
    db.open(paths.target, {});
    QElapsedTimer timer;
    timer.start();
    exchange::RegisterImport import(db);
    const exchange::ImportPlan plan = import.check(paths.workbook);
    const qint64 checked = timer.elapsed();
    if (!plan.problems.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(exchange::problemText(plan.problems.first())));
        return -1LL;
    }
    import.run();
    // TALVEN_BENCH_PHASES=1: where the time goes.
    if (qEnvironmentVariableIsSet("TALVEN_BENCH_PHASES"))
        std::fprintf(stderr, "check %lld ms, run %lld ms\n", (long long)checked,
                     (long long)(timer.elapsed() - checked));
    return (long long)plan.newOrganisations;
}

// The sides, each one call that reads what it needs and writes its result.
const std::map<std::string, std::function<long long(int level)>>& sides()
{
    static const std::map<std::string, std::function<long long(int)>> all = {
        {"workbook",
         [](int level) {
             rt::xlsx::Workbook::setDeflateLevel(level);
             rt::Connection db;
             db.open(paths.source, {});
             return exchange::exportRegisterWorkbook(db, paths.out);
         }},
        {"libxlsxwriter",
         [](int) {
             rt::Connection db;
             db.open(paths.source, {});
             return bench::writeRegisterLibxlsxwriter(db, paths.out, false) ? 1 : -1;
         }},
        {"libxlsxwriter-constant",
         [](int) {
             rt::Connection db;
             db.open(paths.source, {});
             return bench::writeRegisterLibxlsxwriter(db, paths.out, true) ? 1 : -1;
         }},
        {"import", importWorkbook},
        {"import-unlogged", importWorkbook},
        {"import-bare",
         [](int) {
             rt::Connection db;
             db.open(paths.target, {});
             return bench::insertWorkbookBare(paths.workbook, db, false);
         }},
        {"import-bare-logged",
         [](int) {
             rt::Connection db;
             db.open(paths.target, {});
             return bench::insertWorkbookBare(paths.workbook, db, true);
         }},
        {"eac",
         [](int) {
             rt::Connection db;
             db.open(paths.source, {});
             return (long long)exchange::exportEacArchive(db, paths.out);
         }},
        {"eac-bare",
         [](int level) {
             rt::Connection db;
             db.open(paths.source, {});
             return (long long)bench::writeEacBare(db, paths.out, level);
         }},
    };
    return all;
}

// ---- memory ---------------------------------------------------------------------

// One side run once in this process: the peak is reset and the growth of the
// peak over the resident size before the run is printed in MiB.
int measure(const std::string& side, int level)
{
    if (side.rfind("import", 0) == 0)
        freshTarget(side);
    if (!bench::resetPeak())
        return 2;
    const long before = bench::statusKb("VmRSS");
    const long long result = sides().at(side)(level);
    const long peak = bench::statusKb("VmHWM");
    if (result < 0 || before < 0 || peak < 0)
        return 3;
    std::printf("%.1f\n", double(peak - before) / 1024.0);
    return 0;
}

QStringList pathArgs()
{
    return {paths.source, paths.empty, paths.workbook, paths.out, paths.target};
}

double peakGrowthMb(const char* side, int level)
{
    return bench::numberFromChild(
        QStringList{u"--measure"_s, QString::fromUtf8(side), QString::number(level)} + pathArgs());
}

// ---- benchmarks -------------------------------------------------------------------

void runSide(benchmark::State& state, const char* side, int level)
{
    const bool import = std::string(side).rfind("import", 0) == 0;
    const auto& run = sides().at(side);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(paths.out);
        if (import)
            freshTarget(side);
        state.ResumeTiming();
        if (run(level) < 0) {
            state.SkipWithError("the side failed");
            return;
        }
    }
    const QString written = import ? paths.target : paths.out;
    state.counters["file_KB"] = double(QFileInfo(written).size()) / 1024.0;
    state.counters["peak_rss_growth_MB"] = peakGrowthMb(side, level);
    rt::xlsx::Workbook::setDeflateLevel(rt::xlsx::Workbook::kDefaultDeflateLevel);
}

void BM_Workbook_Export(benchmark::State& state)
{
    runSide(state, "workbook", int(state.range(0)));
}
void BM_Workbook_Libxlsxwriter(benchmark::State& state)
{
    runSide(state, state.range(0) ? "libxlsxwriter-constant" : "libxlsxwriter", 6);
}
void BM_Workbook_Import(benchmark::State& state)
{
    runSide(state, "import", 0);
}
void BM_Workbook_ImportUnlogged(benchmark::State& state)
{
    runSide(state, "import-unlogged", 0);
}
void BM_Workbook_ImportBare(benchmark::State& state)
{
    runSide(state, "import-bare", 0);
}
void BM_Workbook_ImportBareLogged(benchmark::State& state)
{
    runSide(state, "import-bare-logged", 0);
}
void BM_Eac_Export(benchmark::State& state)
{
    runSide(state, "eac", 6);
}
void BM_Eac_Bare(benchmark::State& state)
{
    runSide(state, "eac-bare", 6);
}

BENCHMARK(BM_Workbook_Export)
    ->ArgName("level")
    ->Arg(rt::xlsx::Workbook::kDefaultDeflateLevel)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_Workbook_Libxlsxwriter)
    ->ArgName("constant")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_Workbook_Import)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Workbook_ImportUnlogged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Workbook_ImportBare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Workbook_ImportBareLogged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Eac_Export)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Eac_Bare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ---- set-up -------------------------------------------------------------------------

// Every entry of an archive, read by the workbook's own container reader.
std::map<QString, QByteArray> entries(const QString& path)
{
    rt::xlsx::LoadLimits limits;
    limits.maxFileBytes = limits.maxPartBytes = limits.maxTotalBytes = 4ull << 30;
    limits.maxEntries = 1u << 24;
    rt::xlsx::detail::PackageReader reader(path, limits);
    std::map<QString, QByteArray> found;
    for (const std::string& name : reader.names())
        found.emplace(QString::fromStdString(name), QByteArray::fromStdString(reader.read(name)));
    return found;
}

// The export's time of writing, which differs between two runs.
QByteArray withoutTime(QByteArray xml)
{
    const qsizetype at = xml.indexOf("<eventDateTime");
    const qsizetype end = xml.indexOf("</eventDateTime>", at);
    if (at >= 0 && end > at)
        xml.remove(at, end - at);
    return xml;
}

// The references do what ours do: the same records, the same rows.
void checkReferences()
{
    rt::Connection db;
    db.open(paths.source, {});
    const QString ours = paths.out + u".ours.zip"_s, bare = paths.out + u".bare.zip"_s;
    exchange::exportEacArchive(db, ours);
    bench::writeEacBare(db, bare, 6);
    const auto a = entries(ours), b = entries(bare);
    int differing = 0;
    for (const auto& [name, xml] : a) {
        const auto it = b.find(name);
        if (it == b.end() || withoutTime(it->second) != withoutTime(xml)) {
            if (differing++ == 0)
                std::fprintf(stderr, "%s differs:\n%s\n---\n%s\n", qPrintable(name), xml.constData(),
                             it == b.end() ? "(missing)" : it->second.constData());
        }
    }
    std::fprintf(stderr, "EAC-CPF records: %zu ours, %zu bare, %d differing\n", a.size(), b.size(),
                 differing);
    QFile::remove(ours);
    QFile::remove(bare);

    const auto counts = [](const QString& path) {
        rt::Connection c;
        c.open(path, {});
        QString shown;
        for (const char* table : {"organisations", "documents", "losses", "events", "seminars", "names",
                                  "branches", "supervisors"}) {
            rt::Statement st(c, u"SELECT COUNT(*) FROM "_s + QString::fromLatin1(table));
            st.step();
            shown += QString::fromLatin1(table) + u' ' + QString::number(st.int64(0)) + u' ';
        }
        return shown;
    };
    freshTarget("import");
    sides().at("import")(0);
    const QString imported = counts(paths.target);
    const QString logged = paths.out + u".logged.sdb"_s;
    QFile::remove(logged);
    QFile::rename(paths.target, logged);
    freshTarget("import-bare");
    sides().at("import-bare")(0);
    const QString inserted = counts(paths.target);
    freshTarget("import-bare-logged");
    sides().at("import-bare-logged")(0);
    // The same entries but for their ids, in either direction.
    qlonglong entries = 0, missing = 0;
    {
        rt::Connection c;
        c.open(paths.target, {});
        rt::Statement count(c, u"SELECT COUNT(*) FROM change_log"_s);
        count.step();
        entries = count.int64(0);
        c.exec(u"ATTACH DATABASE '%1' AS ours"_s.arg(QString(logged).replace(u'\'', u"''"_s)));
        const QString columns = u"user_name, db_role, org_id, org_code, org_name, table_name, row_id, kind, "
                                u"field, label, old_value, new_value"_s;
        rt::Statement differ(
            c, u"SELECT (SELECT COUNT(*) FROM (SELECT %1 FROM change_log EXCEPT SELECT %1 FROM "
               u"ours.change_log)), (SELECT COUNT(*) FROM (SELECT %1 FROM ours.change_log "
               u"EXCEPT SELECT %1 FROM change_log)), (SELECT COUNT(*) FROM ours.change_log)"_s.arg(columns));
        differ.step();
        missing = differ.int64(0) + differ.int64(1) + qAbs(differ.int64(2) - entries);
    }
    QFile::remove(logged);
    std::fprintf(
        stderr, "source:   %s\nimported: %s\ninserted: %s\nchange log entries: %lld, %lld differing\n",
        qPrintable(counts(paths.source)), qPrintable(imported), qPrintable(inserted), entries, missing);
    if (differing != 0 || a.size() != b.size() || imported != inserted || missing != 0)
        std::fprintf(stderr, "the references do not do the same work\n");
}

bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(600'000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 9 && std::string(argv[1]) == "--measure") {
        paths = {QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]),
                 QString::fromLocal8Bit(argv[6]), QString::fromLocal8Bit(argv[7]),
                 QString::fromLocal8Bit(argv[8])};
        return measure(argv[2], std::atoi(argv[3]));
    }
    QTemporaryDir work;
    const int organisations = qEnvironmentVariableIntValue("TALVEN_BENCH_ORGANISATIONS") > 0
                                  ? qEnvironmentVariableIntValue("TALVEN_BENCH_ORGANISATIONS")
                                  : 100000;
    const QString admin = QString::fromUtf8(TALVEN_ADMIN_PATH);
    bench::makeDemoRegister(admin, work.filePath(u"demo"_s), organisations);
    if (!run(admin, {u"init"_s, work.filePath(u"empty"_s)})) {
        std::fprintf(stderr, "talven-admin init failed\n");
        return 1;
    }
    paths = {work.filePath(u"demo/talvendata.sdb"_s), work.filePath(u"empty/talvendata.sdb"_s),
             work.filePath(u"register.xlsx"_s), work.filePath(u"out"_s), work.filePath(u"target.sdb"_s)};
    {
        rt::Connection db;
        db.open(paths.source, {});
        exchange::exportRegisterWorkbook(db, paths.workbook);
    }
    if (!qEnvironmentVariableIsSet("TALVEN_BENCH_NO_CHECK"))
        checkReferences();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
