// 100,000 rows x 7 columns (text, integers, dates) written by the workbook
// engine and by libxlsxwriter, each timed, and each run once more in a child
// process to measure its peak resident memory growth. Both sides start from
// the same rows held in memory (texts as QString) and convert them inside the
// timing. libxlsxwriter compresses at zlib's default level 6, in its default
// and its constant-memory mode; the engine runs at the program's level 1 and
// at 6 (the benchmark's argument), so that one pair compares equal work.

#include "runtime/xlsx/Workbook.h"

#include "support/Memory.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kRows = 100000;

struct Data {
    std::vector<QString> names, codes, kinds;
    std::vector<long long> counts, years;
    std::vector<QDate> dates, checks;
};

const Data& data()
{
    static const Data d = [] {
        Data d;
        const QStringList kinds = {u"упр."_s, u"л/с"_s, u"кино"_s, u"фото"_s, u"НТД"_s};
        for (int i = 0; i < kRows; ++i) {
            d.names.push_back(u"Организация №%1 «Северный архив»"_s.arg(i));
            d.codes.push_back(
                u"%1.%2-%3"_s.arg(i % 20 + 1, 2, 10, QChar(u'0')).arg(i % 7 + 1, 2, 10, QChar(u'0')).arg(i));
            d.kinds.push_back(kinds[i % kinds.size()]);
            d.counts.push_back(i * 37 % 10000);
            d.years.push_back(1950 + i % 70);
            d.dates.push_back(QDate(2000, 1, 1).addDays(i % 9000));
            d.checks.push_back(QDate(2024, 1, 1).addDays(i % 700));
        }
        return d;
    }();
    return d;
}

// wrapped: the names' column is narrow and wraps, as in the losses list, so
// every row's height is estimated from its text.
void writeOurs(const QString& path, int level, bool wrapped = false)
{
    rt::xlsx::Workbook::setDeflateLevel(level);
    const Data& d = data();
    rt::xlsx::Workbook book = rt::xlsx::Workbook::blank();
    auto& s = book.sheet(0);
    if (wrapped) {
        s.setColumnWidth(2, 20);
        s.setColumnWrap(2);
    }
    for (int i = 0; i < kRows; ++i) {
        const auto r = static_cast<unsigned>(i + 1);
        s.setText(r, 1, d.codes[i]);
        s.setText(r, 2, d.names[i]);
        s.setInteger(r, 3, d.counts[i]);
        s.setDate(r, 4, d.dates[i]);
        s.setInteger(r, 5, d.years[i]);
        s.setText(r, 6, d.kinds[i]);
        s.setDate(r, 7, d.checks[i]);
    }
    book.save(path);
    rt::xlsx::Workbook::setDeflateLevel(rt::xlsx::Workbook::kDefaultDeflateLevel);
}

lxw_datetime lxwDate(QDate q)
{
    return lxw_datetime{q.year(), q.month(), q.day(), 0, 0, 0};
}

void writeLibxlsxwriter(const QString& path, bool constantMemory)
{
    const Data& d = data();
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd\\.mm\\.yyyy");
    for (int i = 0; i < kRows; ++i) {
        const auto r = static_cast<lxw_row_t>(i);
        worksheet_write_string(ws, r, 0, d.codes[i].toUtf8().constData(), nullptr);
        worksheet_write_string(ws, r, 1, d.names[i].toUtf8().constData(), nullptr);
        worksheet_write_number(ws, r, 2, static_cast<double>(d.counts[i]), nullptr);
        lxw_datetime dt = lxwDate(d.dates[i]);
        worksheet_write_datetime(ws, r, 3, &dt, date);
        worksheet_write_number(ws, r, 4, static_cast<double>(d.years[i]), nullptr);
        worksheet_write_string(ws, r, 5, d.kinds[i].toUtf8().constData(), nullptr);
        lxw_datetime ct = lxwDate(d.checks[i]);
        worksheet_write_datetime(ws, r, 6, &ct, date);
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::fprintf(stderr, "libxlsxwriter failed\n");
}

// Runs one writer in a fresh process (this program again, with --measure):
// the input is built first, then the peak RSS growth of the write alone is
// reported in MiB. A fork would reuse heap the parent already has resident.
double peakGrowthMb(const std::string& which)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        const std::string arg = std::string("--measure=") + which;
        execl("/proc/self/exe", "xlsx_bench", arg.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buf[64] = {};
    const ssize_t got = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got > 0 ? std::atof(buf) : -1;
}

int measure(const std::string& which)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bench.xlsx"_s);
    data();
    // The peak is reset to the resident size once the input is built: the
    // growth is the write's alone, not what building the input left behind.
    bench::resetPeak();
    const long before = bench::statusKb("VmRSS");
    if (which.rfind("oursw", 0) == 0)
        writeOurs(path, std::atoi(which.c_str() + 5), true);
    else if (which.rfind("ours", 0) == 0)
        writeOurs(path, std::atoi(which.c_str() + 4));
    else
        writeLibxlsxwriter(path, which == "libxlsxwriter-constant");
    // getrusage's peak is not reset by clear_refs; the status file's is.
    const long peak = bench::statusKb("VmHWM");
    std::printf("%.2f\n", static_cast<double>(peak - before) / 1024.0);
    return 0;
}

void run(benchmark::State& state, const std::function<void(const QString&)>& write, const std::string& which)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bench.xlsx"_s);
    data();
    for (auto _ : state)
        write(path);
    state.counters["peak_rss_growth_MB"] = peakGrowthMb(which);
    state.counters["file_KB"] = static_cast<double>(QFileInfo(path).size()) / 1024.0;
    state.counters["cells"] = kRows * 7.0;
}

// The argument is the engine's deflate level.
void BM_WorkbookEngine(benchmark::State& state)
{
    const int level = int(state.range(0));
    run(
        state, [level](const QString& path) { writeOurs(path, level); }, "ours" + std::to_string(level));
}

// The same with a wrapped column whose row heights are estimated.
void BM_WorkbookEngineWrapped(benchmark::State& state)
{
    const int level = rt::xlsx::Workbook::kDefaultDeflateLevel;
    run(
        state, [level](const QString& path) { writeOurs(path, level, true); },
        "oursw" + std::to_string(level));
}

void BM_Libxlsxwriter(benchmark::State& state)
{
    run(
        state, [](const QString& path) { writeLibxlsxwriter(path, false); }, "libxlsxwriter");
}

void BM_Libxlsxwriter_ConstantMemory(benchmark::State& state)
{
    run(
        state, [](const QString& path) { writeLibxlsxwriter(path, true); }, "libxlsxwriter-constant");
}

BENCHMARK(BM_WorkbookEngine)
    ->ArgName("level")
    ->Arg(rt::xlsx::Workbook::kDefaultDeflateLevel)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_WorkbookEngineWrapped)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Libxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Libxlsxwriter_ConstantMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]).rfind("--measure=", 0) == 0)
        return measure(std::string(argv[1]).substr(10));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
