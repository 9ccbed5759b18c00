// The organisation list export over 100,000 organisations: through the list
// bound to the shown main window's grid as in the program, and through the
// bare data module, beside libxlsxwriter writing the same cells (column
// widths, a bold title row, codes and names as text, four integer columns
// that may be empty, one date column). Each side is timed here and run once
// more in a freshly started process for its peak resident memory growth.
#include "app/startup/Program.h"
#include "reports/DBMod.h"
#include "reports/spreadsheet/Spreadsheet.h"
#include "runtime/ui/Dialogs.h"
#include "ui/main/Main.h"

#include "support/DemoRegister.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// ---- the same cells for libxlsxwriter -------------------------------------------

struct Cells {
    std::vector<std::string> codes, names;
    std::vector<std::optional<double>> numbers[4];
    std::vector<std::optional<QDate>> checks;
};

// Read from the list once, outside the timing: libxlsxwriter is timed writing only.
Cells readCells(rt::Dataset& orgs)
{
    Cells c;
    const int code = orgs.columnIndex(u"code"_s), name = orgs.columnIndex(u"shortname"_s);
    const int typed[] = {orgs.columnIndex(u"date_description"_s), orgs.columnIndex(u"year_description_ls"_s),
                         orgs.columnIndex(u"date_movement"_s), orgs.columnIndex(u"year_transfer_ls"_s)};
    const int nextcheck = orgs.columnIndex(u"nextcheck"_s);
    for (int r = 0; r < orgs.recordCount(); ++r) {
        c.codes.push_back(rt::asText(orgs.value(r, code)).toStdString());
        c.names.push_back(rt::asText(orgs.value(r, name)).toStdString());
        for (int i = 0; i < 4; ++i) {
            const QVariant v = orgs.value(r, typed[i]);
            c.numbers[i].push_back(v.isValid() ? std::optional<double>(rt::asDouble(v)) : std::nullopt);
        }
        const QVariant v = orgs.value(r, nextcheck);
        const QDate d = v.isValid() ? QDate::fromString(v.toString().left(10), u"yyyy-MM-dd"_s) : QDate();
        c.checks.push_back(d.isValid() ? std::optional<QDate>(d) : std::nullopt);
    }
    return c;
}

bool writeLibxlsxwriter(const Cells& c, const QString& path, bool constantMemory)
{
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Список организаций");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd\\.mm\\.yyyy");
    const double widths[] = {15, 65, 18, 18, 18, 18, 20};
    for (lxw_col_t col = 0; col < 7; ++col)
        worksheet_set_column(ws, col, col, widths[col], nullptr);
    worksheet_set_row(ws, 0, LXW_DEF_ROW_HEIGHT, bold);
    const char* titles[] = {"Код",
                            "Наименование",
                            "Дата описания УПР",
                            "Дата описания ЛС",
                            "Дата передачи УПР",
                            "Дата передачи ЛС",
                            "Дата след. проверки"};
    for (lxw_col_t col = 0; col < 7; ++col)
        worksheet_write_string(ws, 0, col, titles[col], bold);
    for (size_t i = 0; i < c.codes.size(); ++i) {
        const auto r = static_cast<lxw_row_t>(i + 1);
        worksheet_write_string(ws, r, 0, c.codes[i].c_str(), nullptr);
        worksheet_write_string(ws, r, 1, c.names[i].c_str(), nullptr);
        for (int k = 0; k < 4; ++k) {
            if (c.numbers[k][i])
                worksheet_write_number(ws, r, lxw_col_t(2 + k), *c.numbers[k][i], nullptr);
        }
        if (c.checks[i]) {
            const QDate d = *c.checks[i];
            lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
            worksheet_write_datetime(ws, r, 6, &dt, date);
        }
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// ---- memory ---------------------------------------------------------------------

long statusKb(const char* field)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A /proc file has no size: read it whole rather than up to its "end".
    const QByteArray prefix = QByteArray(field) + ':';
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Runs one side once in this process: the list (or the cells) is ready first,
// then the peak is reset and the growth of the peak over the resident size
// before the run is printed in MiB.
int measure(const QString& side, const QString& registerDir)
{
    QDir::setCurrent(registerDir);
    installOpener();
    const Holder holder(side == u"bound" ? Holder::Window : Holder::Module);
    std::optional<Cells> cells;
    if (side.startsWith(u"libxlsxwriter"))
        cells = readCells(*holder.module().myOrgs);
    const QString path = QDir(QDir::tempPath()).filePath(u"lxw.xlsx"_s);

    QFile clear(u"/proc/self/clear_refs"_s);
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 2;
    clear.close();
    const long before = statusKb("VmRSS");
    bool ok;
    if (cells)
        ok = writeLibxlsxwriter(*cells, path, side == u"libxlsxwriter-constant");
    else
        ok = holder.module().ExportOrgList();
    const long peak = statusKb("VmHWM");
    if (!ok || before < 0 || peak < 0)
        return 3;
    std::printf("%.1f\n", double(peak - before) / 1024.0);
    return 0;
}

QString registerDir;

double peakGrowthMb(const char* side)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {u"--measure"_s, QString::fromUtf8(side), registerDir});
    if (!child.waitForFinished(300'000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toDouble();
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

void runExport(benchmark::State& state, Holder::Kind kind, const char* side)
{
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
    state.counters["peak_rss_growth_MB"] = peakGrowthMb(side);
}

void BM_Export_BoundToGrid(benchmark::State& state)
{
    runExport(state, Holder::Window, "bound");
}

void BM_Export_DataModule(benchmark::State& state)
{
    runExport(state, Holder::Module, "module");
}

void runLibxlsxwriter(benchmark::State& state, bool constantMemory)
{
    Holder& h = hold(Holder::Module);
    const Cells cells = readCells(*h.module().myOrgs);
    const QString path = QDir(QDir::tempPath()).filePath(u"lxw.xlsx"_s);
    for (auto _ : state) {
        if (!writeLibxlsxwriter(cells, path, constantMemory)) {
            state.SkipWithError("libxlsxwriter failed");
            return;
        }
    }
    state.counters["file_KB"] = double(QFileInfo(path).size()) / 1024.0;
    QFile::remove(path);
    state.counters["peak_rss_growth_MB"] =
        peakGrowthMb(constantMemory ? "libxlsxwriter-constant" : "libxlsxwriter");
}

void BM_Libxlsxwriter_Default(benchmark::State& state)
{
    runLibxlsxwriter(state, false);
}

void BM_Libxlsxwriter_ConstantMemory(benchmark::State& state)
{
    runLibxlsxwriter(state, true);
}

BENCHMARK(BM_Export_DataModule)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Libxlsxwriter_Default)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Libxlsxwriter_ConstantMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Export_BoundToGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Workbooks and temporary files go to a folder of this run only.
    QTemporaryDir temp;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    QApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--measure")
        return measure(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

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
