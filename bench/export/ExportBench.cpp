// The organisation list export over 100,000 organisations: through the list
// bound to the shown main window's grid as in the program, and through the
// bare data module, beside libxlsxwriter writing the same cells (column
// widths, a bold title row, codes and names as text, four integer columns
// that may be empty, one date column) in its default and its constant-memory
// mode. Both sides read the rows from the open list inside the timing.
// libxlsxwriter compresses at zlib's default level 6; our engine runs at the
// program's level 1 and at 6 (the benchmark's argument), so that one pair
// compares equal work. Each side is timed here and run once more in a freshly
// started process for its peak resident memory growth. The menu command is
// timed too, with its progress display.
#include "app/startup/Program.h"
#include "reports/DBMod.h"
#include "reports/spreadsheet/Spreadsheet.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/ui/ProgressDisplay.h"
#include "runtime/xlsx/Workbook.h"
#include "ui/main/Main.h"

#include "support/DemoRegister.h"
#include "support/ListWorkbook.h"
#include "support/Memory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Organisations = 100000;

// ---- the register and the two ways of holding the list -------------------------

QString makeRegister(const QString& dir)
{
    bench::makeDemoRegister(QString::fromUtf8(TALVEN_ADMIN_PATH), dir, Organisations);
    return dir;
}

// What the export produced: the files the opener was given.
QStringList shownFiles;

void installOpener()
{
    // No spreadsheet application is started: the file is only noted.
    reports::Spreadsheet::opener = [](const QUrl& url) {
        shownFiles << url.toLocalFile();
        return true;
    };
}

// The whole program with the main window shown and the list open, or the
// data module alone with the list open.
class Holder {
public:
    enum Kind { Window, Module };
    explicit Holder(Kind kind) : kind_(kind)
    {
        TDBMod::ConnectFailedDelayMs = 0;
        if (kind == Window) {
            program_ = std::make_unique<Program>();
            MainFrm->resize(1280, 900);
            MainFrm->show();
            QCoreApplication::processEvents();
            module_ = DBMod;
        } else {
            own_ = std::make_unique<TDBMod>();
            module_ = own_.get();
            module_->myOrgs->open();
        }
        if (module_->myOrgs->recordCount() != Organisations) {
            std::fprintf(stderr, "the list did not open\n");
            std::exit(1);
        }
    }
    Kind kind() const { return kind_; }
    TDBMod& module() const { return *module_; }

    rt::DialogScript script; // any dialog would be a failure, never a wait
private:
    Kind kind_;
    std::unique_ptr<Program> program_;
    std::unique_ptr<TDBMod> own_;
    TDBMod* module_ = nullptr;
};

// ---- memory ---------------------------------------------------------------------

// Runs one side once in this process: the list is open first, then the peak
// is reset and the growth of the peak over the resident size before the run
// (reading the rows and writing the workbook) is printed in MiB.
int measure(const QString& side, int level, const QString& registerDir)
{
    QDir::setCurrent(registerDir);
    installOpener();
    rt::xlsx::Workbook::setDeflateLevel(level);
    const Holder holder(side == u"bound" ? Holder::Window : Holder::Module);
    const bool reference = side.startsWith(u"libxlsxwriter");
    const QString path = QDir(QDir::tempPath()).filePath(u"lxw.xlsx"_s);

    if (!bench::resetPeak())
        return 2;
    const long before = bench::statusKb("VmRSS");
    bool ok;
    if (reference)
        ok = bench::writeLibxlsxwriter(bench::readCells(*holder.module().myOrgs), path,
                                       side == u"libxlsxwriter-constant");
    else
        ok = holder.module().ExportOrgList();
    const long peak = bench::statusKb("VmHWM");
    if (!ok || before < 0 || peak < 0)
        return 3;
    std::printf("%.1f\n", double(peak - before) / 1024.0);
    return 0;
}

QString registerDir;

double peakGrowthMb(const char* side, int level)
{
    return bench::numberFromChild(
        {u"--measure"_s, QString::fromUtf8(side), QString::number(level), registerDir});
}

// ---- benchmarks -------------------------------------------------------------------

std::unique_ptr<Holder> held;

Holder& hold(Holder::Kind kind)
{
    if (!held || held->kind() != kind) {
        held.reset();
        held = std::make_unique<Holder>(kind);
    }
    return *held;
}

void dropShownFiles()
{
    for (const QString& f : std::as_const(shownFiles))
        QFile::remove(f);
    shownFiles.clear();
}

// The argument is our engine's deflate level.
void runExport(benchmark::State& state, Holder::Kind kind, const char* side)
{
    const int level = int(state.range(0));
    rt::xlsx::Workbook::setDeflateLevel(level);
    Holder& h = hold(kind);
    rt::Dataset& orgs = *h.module().myOrgs;
    qint64 fileSize = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dropShownFiles();
        orgs.first();
        state.ResumeTiming();
        if (!h.module().ExportOrgList()) {
            state.SkipWithError("ExportOrgList failed");
            return;
        }
        if (kind == Holder::Window)
            QCoreApplication::processEvents(); // the grid repaints on its last row
    }
    if (shownFiles.size() != 1 || !h.script.unanswered().isEmpty()) {
        state.SkipWithError("the export did not show exactly one workbook");
        return;
    }
    fileSize = QFileInfo(shownFiles.first()).size();
    dropShownFiles();
    if (orgs.currentRow() != orgs.recordCount() - 1) {
        state.SkipWithError("the list did not end on its last row");
        return;
    }
    state.counters["file_KB"] = double(fileSize) / 1024.0;
    state.counters["peak_rss_growth_MB"] = peakGrowthMb(side, level);
    rt::xlsx::Workbook::setDeflateLevel(rt::xlsx::Workbook::kDefaultDeflateLevel);
}

void BM_Export_BoundToGrid(benchmark::State& state)
{
    runExport(state, Holder::Window, "bound");
}

void BM_Export_DataModule(benchmark::State& state)
{
    runExport(state, Holder::Module, "module");
}

// The menu command itself (N22Click): the export with its busy cursor and
// progress display, the count window shown past 500 ms as in the program
// (argument 500) or almost at once (1 ms), for what the display costs once
// shown. (0 would be the tests' setting, which repaints at every row.)
void BM_Export_MenuCommand(benchmark::State& state)
{
    rt::ProgressDisplay::setDelayMs(int(state.range(0)));
    Holder& h = hold(Holder::Window);
    rt::Dataset& orgs = *h.module().myOrgs;
    for (auto _ : state) {
        state.PauseTiming();
        dropShownFiles();
        orgs.first();
        state.ResumeTiming();
        MainFrm->N22Click();
        QCoreApplication::processEvents();
    }
    rt::ProgressDisplay::setDelayMs(500);
    if (shownFiles.size() != 1 || !h.script.unanswered().isEmpty())
        state.SkipWithError("the export did not show exactly one workbook");
    dropShownFiles();
}

void runLibxlsxwriter(benchmark::State& state, bool constantMemory)
{
    Holder& h = hold(Holder::Module);
    const QString path = QDir(QDir::tempPath()).filePath(u"lxw.xlsx"_s);
    for (auto _ : state) {
        if (!bench::writeLibxlsxwriter(bench::readCells(*h.module().myOrgs), path, constantMemory)) {
            state.SkipWithError("libxlsxwriter failed");
            return;
        }
    }
    state.counters["file_KB"] = double(QFileInfo(path).size()) / 1024.0;
    QFile::remove(path);
    state.counters["peak_rss_growth_MB"] =
        peakGrowthMb(constantMemory ? "libxlsxwriter-constant" : "libxlsxwriter", 6);
}

void BM_Libxlsxwriter_Default(benchmark::State& state)
{
    runLibxlsxwriter(state, false);
}

void BM_Libxlsxwriter_ConstantMemory(benchmark::State& state)
{
    runLibxlsxwriter(state, true);
}

BENCHMARK(BM_Export_DataModule)
    ->ArgName("level")
    ->Arg(rt::xlsx::Workbook::kDefaultDeflateLevel)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_Libxlsxwriter_Default)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Libxlsxwriter_ConstantMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Export_BoundToGrid)
    ->ArgName("level")
    ->Arg(rt::xlsx::Workbook::kDefaultDeflateLevel)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

BENCHMARK(BM_Export_MenuCommand)
    ->ArgName("delay_ms")
    ->Arg(500)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Workbooks and temporary files go to a folder of this run only.
    QTemporaryDir temp;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    QApplication app(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "--measure")
        return measure(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));

    QTemporaryDir reg;
    registerDir = makeRegister(reg.path());
    QDir::setCurrent(registerDir);
    installOpener();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    held.reset();
    benchmark::Shutdown();
    return 0;
}
