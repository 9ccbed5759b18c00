// The two template reports over 100,000 organisations, through the data
// module as the menu commands run them:
// - the list by branches beside libxlsxwriter writing the same cells (the
//   title block, bold headings, codes, names and labels as text). Equal work
//   is compared two ways, our engine at libxlsxwriter's deflate level 6 (and
//   at the program's level 1 besides): the rows read on both sides (the
//   report, BM_BranchList_DataModule, beside a plain cursor and libxlsxwriter,
//   BM_BranchList_Libxlsxwriter_QueryAndWrite) or on neither (the cells given
//   to our spreadsheet layer, BM_BranchList_Engine_GivenCells, and to
//   libxlsxwriter, BM_BranchList_Libxlsxwriter_Default). The report also puts
//   the list back (BM_ListReopen: the list read again, which libxlsxwriter
//   does not), while its workbook is written on a worker thread;
// - the summary passport beside one bare aggregate query per set over the
//   same data (the organisation figures and the per-type document figures of
//   the set in one statement), and beside its own figures alone.
// Each side is timed here and run once more in a fresh process for its peak
// resident memory growth.
#include "reports/DBMod.h"
#include "reports/branchlist/FormLabel.h"
#include "reports/spreadsheet/Spreadsheet.h"
#include "reports/summary/SummaryRun.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/xlsx/Workbook.h"

#include "support/BareLoop.h"
#include "support/DemoRegister.h"
#include "support/Memory.h"
#include "support/ReportReferences.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Organisations = 100000;

QStringList shownFiles;

void installOpener()
{
    reports::Spreadsheet::opener = [](const QUrl& url) {
        shownFiles << url.toLocalFile();
        return true;
    };
}

void dropShownFiles()
{
    for (const QString& f : std::as_const(shownFiles))
        QFile::remove(f);
    shownFiles.clear();
}

// The data module with the list open, as after start-up.
std::unique_ptr<TDBMod> openModule()
{
    TDBMod::ConnectFailedDelayMs = 0;
    auto m = std::make_unique<TDBMod>();
    m->myOrgs->open();
    if (m->myOrgs->recordCount() != Organisations) {
        std::fprintf(stderr, "the list did not open\n");
        std::exit(1);
    }
    return m;
}

// ---- the list by branches: the same cells for libxlsxwriter ------------------------

struct ListCell {
    int row, column;
    std::string text;
    bool bold;
};

// Read once, outside the timing, from the register in the report's order.
std::vector<ListCell> readListCells(TDBMod& m)
{
    std::vector<ListCell> cells{{1, 2, "Список организаций — источников комплектования по отраслям", true},
                                {2, 2, "Архив:", false},
                                {3, 2, "Дата:", false},
                                {4, 2, "Код", true},
                                {4, 3, "Наименование", true},
                                {4, 4, "Форма приема", true}};
    rt::Statement st(m.myServer, u"SELECT id, code, shortname, form_recieve, branch, subbranch FROM "
                                 u"organisations ORDER BY branch, subbranch, num"_s);
    int r = 5;
    qlonglong pb = 0, ps = 0;
    while (st.step()) {
        const qlonglong b = rt::asInt(st.value(4)), s = rt::asInt(st.value(5));
        if (b != pb) {
            pb = b;
            cells.push_back({r++, 2, m.GetBranchTitle(quint16(b)).toStdString(), true});
        }
        if (s != ps) {
            ps = s;
            cells.push_back({r++, 2, m.GetBranchTitle(quint16(s)).toStdString(), true});
        }
        cells.push_back({r, 2, st.text(1).toStdString(), false});
        cells.push_back({r, 3, st.text(2).toStdString(), false});
        cells.push_back({r, 4, reports::formOfReceiptLabel(st.value(3)).toStdString(), false});
        ++r;
    }
    return cells;
}

bool writeLibxlsxwriter(const std::vector<ListCell>& cells, const QString& path, bool constantMemory)
{
    lxw_format* bold = nullptr;
    lxw_workbook* wb = bench::branchListWorkbook(path, constantMemory, bold);
    lxw_worksheet* ws = workbook_get_worksheet_by_name(wb, "Список организаций");
    for (const ListCell& c : cells)
        worksheet_write_string(ws, lxw_row_t(c.row - 1), lxw_col_t(c.column - 1), c.text.c_str(),
                               c.bold ? bold : nullptr);
    return workbook_close(wb) == LXW_NO_ERROR;
}

// The same cells as our side is given them (the title block left to the
// template), written through the spreadsheet layer into the template and
// saved at once: the engine beside libxlsxwriter given the cells, with no
// query and no list put back.
struct EngineCell {
    int row, column;
    QString text;
    bool bold;
};

std::vector<EngineCell> engineCells(const std::vector<ListCell>& cells)
{
    std::vector<EngineCell> out;
    out.reserve(cells.size());
    for (const ListCell& c : cells)
        if (c.row >= 5)
            out.push_back({c.row, c.column, QString::fromStdString(c.text), c.bold});
    return out;
}

bool writeEngine(const std::vector<EngineCell>& cells)
{
    reports::Spreadsheet excel;
    excel.setVisible(true);
    excel.workbooksAdd(reports::Spreadsheet::templatePath(u"list"_s));
    reports::SpreadsheetSheet sheet = excel.worksheet(1, 1);
    sheet.setName(u"Список организаций"_s);
    for (const EngineCell& c : cells) {
        if (c.bold)
            sheet.setBold(c.row, c.column);
        sheet.setCell(c.row, c.column, c.text);
    }
    excel.release();
    return true;
}

// ---- memory ------------------------------------------------------------------------

// Runs one side once in this process and prints the growth of the peak
// resident size over the size just before, in MiB.
int measure(const QString& side, int level, const QString& registerDir)
{
    QDir::setCurrent(registerDir);
    rt::xlsx::Workbook::setDeflateLevel(level);
    installOpener();
    std::unique_ptr<TDBMod> m = openModule();
    rt::DialogScript script;
    script.answerMessage(rt::MsgButton::Ok);
    std::vector<ListCell> cells;
    std::vector<EngineCell> given;
    if (side.startsWith(u"libxlsxwriter"))
        cells = readListCells(*m);
    else if (side == u"engine")
        given = engineCells(readListCells(*m));
    const QString path = QDir(QDir::tempPath()).filePath(u"lxw.xlsx"_s);

    if (!bench::resetPeak())
        return 2;
    const long before = bench::statusKb("VmRSS");
    bool ok = true;
    if (side == u"branchlist")
        m->ReportBranchList();
    else if (side == u"summary")
        m->ReportSummary();
    else if (side == u"engine")
        ok = writeEngine(given);
    else if (side == u"aggregates")
        ok = bench::summaryAggregates(m->myServer) != 0;
    else
        ok = writeLibxlsxwriter(cells, path, side == u"libxlsxwriter-constant");
    const long peak = bench::statusKb("VmHWM");
    dropShownFiles();
    QFile::remove(path);
    if (!ok || before < 0 || peak < 0)
        return 3;
    std::printf("%.1f\n", double(peak - before) / 1024.0);
    return 0;
}

QString registerDir;

double peakGrowthMb(const char* side, int level = rt::xlsx::Workbook::kDefaultDeflateLevel)
{
    return bench::numberFromChild(
        {u"--measure"_s, QString::fromUtf8(side), QString::number(level), registerDir});
}

// ---- benchmarks --------------------------------------------------------------------

std::unique_ptr<TDBMod> module;

TDBMod& held()
{
    if (!module)
        module = openModule();
    return *module;
}

// After a benchmark at a deflate level that showed one workbook: its size
// and the peak, the file removed and the program's level put back.
void reportShownWorkbook(benchmark::State& state, const char* side, int level)
{
    state.counters["file_KB"] = double(QFileInfo(shownFiles.first()).size()) / 1024.0;
    dropShownFiles();
    state.counters["peak_rss_growth_MB"] = peakGrowthMb(side, level);
    rt::xlsx::Workbook::setDeflateLevel(rt::xlsx::Workbook::kDefaultDeflateLevel);
}

// The argument is our engine's deflate level: 1 as the program saves, 6 as
// libxlsxwriter compresses (it has no other level).
void BM_BranchList_DataModule(benchmark::State& state)
{
    const int level = int(state.range(0));
    rt::xlsx::Workbook::setDeflateLevel(level);
    TDBMod& m = held();
    for (auto _ : state) {
        state.PauseTiming();
        dropShownFiles();
        state.ResumeTiming();
        m.ReportBranchList();
    }
    if (shownFiles.size() != 1 || m.myOrgs->recordCount() != Organisations) {
        state.SkipWithError("the report did not show one workbook and put the list back");
        return;
    }
    reportShownWorkbook(state, "branchlist", level);
}

void runLibxlsxwriter(benchmark::State& state, bool constantMemory)
{
    const std::vector<ListCell> cells = readListCells(held());
    const QString path = QDir(QDir::tempPath()).filePath(u"lxw.xlsx"_s);
    for (auto _ : state)
        if (!writeLibxlsxwriter(cells, path, constantMemory)) {
            state.SkipWithError("libxlsxwriter failed");
            return;
        }
    state.counters["file_KB"] = double(QFileInfo(path).size()) / 1024.0;
    QFile::remove(path);
    state.counters["peak_rss_growth_MB"] =
        peakGrowthMb(constantMemory ? "libxlsxwriter-constant" : "libxlsxwriter");
}

void BM_BranchList_Libxlsxwriter_Default(benchmark::State& state)
{
    runLibxlsxwriter(state, false);
}

void BM_BranchList_Libxlsxwriter_ConstantMemory(benchmark::State& state)
{
    runLibxlsxwriter(state, true);
}

void BM_BranchList_Libxlsxwriter_QueryAndWrite(benchmark::State& state)
{
    // The report's rows read by a plain cursor, then written by libxlsxwriter:
    // the same work as the report except putting the list back.
    TDBMod& m = held();
    const QString path = QDir(QDir::tempPath()).filePath(u"lxw.xlsx"_s);
    for (auto _ : state)
        if (!writeLibxlsxwriter(readListCells(m), path, false)) {
            state.SkipWithError("libxlsxwriter failed");
            return;
        }
    QFile::remove(path);
}

void BM_BranchList_Engine_GivenCells(benchmark::State& state)
{
    // Our side of BM_BranchList_Libxlsxwriter_Default: the argument is the deflate level.
    const int level = int(state.range(0));
    rt::xlsx::Workbook::setDeflateLevel(level);
    const std::vector<EngineCell> cells = engineCells(readListCells(held()));
    for (auto _ : state) {
        state.PauseTiming();
        dropShownFiles();
        state.ResumeTiming();
        writeEngine(cells);
    }
    if (shownFiles.size() != 1) {
        state.SkipWithError("the workbook was not shown");
        return;
    }
    reportShownWorkbook(state, "engine", level);
}

void BM_Summary_DataModule(benchmark::State& state)
{
    TDBMod& m = held();
    rt::DialogScript script;
    for (auto _ : state) {
        state.PauseTiming();
        dropShownFiles();
        // 100,000 organisations are past the 16-bit counter: the warning is answered.
        script.answerMessage(rt::MsgButton::Ok);
        state.ResumeTiming();
        m.ReportSummary();
    }
    if (shownFiles.size() != 1 || !m.myOrgs->isOpen() || !script.unanswered().isEmpty()) {
        state.SkipWithError("the report did not show one workbook and reopen the list");
        return;
    }
    dropShownFiles();
    state.counters["peak_rss_growth_MB"] = peakGrowthMb("summary");
}

void BM_Summary_FiguresOnly(benchmark::State& state)
{
    TDBMod& m = held();
    for (auto _ : state)
        benchmark::DoNotOptimize(reports::computeSummarySets(m.myServer, reports::summaryConditions()));
}

void BM_Summary_BareAggregatePerSet(benchmark::State& state)
{
    TDBMod& m = held();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::summaryAggregates(m.myServer));
    state.counters["peak_rss_growth_MB"] = peakGrowthMb("aggregates");
}

void BM_ListReopen(benchmark::State& state)
{
    // What both reports pay at their end: the list opened again on every organisation.
    TDBMod& m = held();
    for (auto _ : state) {
        m.myOrgs->close();
        m.myOrgs->open();
    }
}

void BM_BareRead_ReportQuery(benchmark::State& state)
{
    // The report's query read by a plain cursor: what any implementation pays to get its rows.
    TDBMod& m = held();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::readEveryColumn(
            m.myServer, u"SELECT id, code, shortname, form_recieve, branch, subbranch FROM organisations "
                        u"ORDER BY branch, subbranch, num"_s));
}

void BM_BareRead_List(benchmark::State& state)
{
    TDBMod& m = held();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::readEveryColumn(m.myServer, u"SELECT * FROM organisations"_s));
}

BENCHMARK(BM_BranchList_DataModule)
    ->ArgName("level")
    ->Arg(rt::xlsx::Workbook::kDefaultDeflateLevel)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_BranchList_Libxlsxwriter_Default)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BranchList_Libxlsxwriter_ConstantMemory)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_BranchList_Libxlsxwriter_QueryAndWrite)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_BranchList_Engine_GivenCells)
    ->ArgName("level")
    ->Arg(rt::xlsx::Workbook::kDefaultDeflateLevel)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_Summary_DataModule)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Summary_FiguresOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Summary_BareAggregatePerSet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ListReopen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BareRead_ReportQuery)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BareRead_List)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir temp;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    QApplication app(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "--measure")
        return measure(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));

    QTemporaryDir reg;
    registerDir = reg.path();
    bench::makeDemoRegister(QString::fromUtf8(TALVEN_ADMIN_PATH), registerDir, Organisations);
    QDir::setCurrent(registerDir);
    installOpener();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    module.reset();
    benchmark::Shutdown();
    return 0;
}
