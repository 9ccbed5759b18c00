// The help reader on the help file the build makes. Opening: our reader
// checks the file's structure, opens it with CHMLib and reads its settings,
// context map, contents and index; the reference opens it with bare CHMLib
// and reads the same objects. Searching: a first search reads, decodes and
// folds every topic; the reference reads every topic's bytes with bare
// CHMLib. A repeated search works on the text already read.
#include "runtime/help/HelpFile.h"
#include "runtime/help/HelpSearch.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chm_lib.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString& helpFile()
{
    static const QString path = QStringLiteral(TALVEN_HELP_FILE);
    return path;
}

qint64 bareRead(chmFile* h, const char* path)
{
    chmUnitInfo info;
    if (chm_resolve_object(h, path, &info) != CHM_RESOLVE_SUCCESS)
        return 0;
    std::vector<unsigned char> bytes(info.length);
    return chm_retrieve_object(h, &info, bytes.data(), 0, LONGINT64(info.length));
}

void BM_OpenHelpFile(benchmark::State& state)
{
    for (auto _ : state) {
        rt::help::HelpFile file;
        if (!file.open(helpFile()))
            state.SkipWithError("the help file does not open");
        benchmark::DoNotOptimize(file.contexts().size());
    }
}
BENCHMARK(BM_OpenHelpFile)->Unit(benchmark::kMillisecond);

void BM_BareOpen(benchmark::State& state)
{
    const QByteArray name = QFile::encodeName(helpFile());
    for (auto _ : state) {
        chmFile* h = chm_open(name.constData());
        qint64 n = 0;
        for (const char* p : {"/#SYSTEM", "/#IVB", "/#STRINGS", "/contents.hhc", "/index.hhk"})
            n += bareRead(h, p);
        benchmark::DoNotOptimize(n);
        chm_close(h);
    }
}
BENCHMARK(BM_BareOpen)->Unit(benchmark::kMillisecond);

void BM_FirstSearch(benchmark::State& state)
{
    rt::help::HelpFile file;
    file.open(helpFile());
    for (auto _ : state) {
        rt::help::HelpSearch search(file);
        benchmark::DoNotOptimize(search.find(u"утраты"_s).size());
    }
}
BENCHMARK(BM_FirstSearch)->Unit(benchmark::kMillisecond);

void BM_BareReadAllTopics(benchmark::State& state)
{
    rt::help::HelpFile file;
    file.open(helpFile());
    std::vector<QByteArray> topics;
    for (const QString& t : file.topics())
        topics.push_back(t.toUtf8());
    const QByteArray name = QFile::encodeName(helpFile());
    chmFile* h = chm_open(name.constData());
    for (auto _ : state) {
        qint64 n = 0;
        for (const QByteArray& t : topics)
            n += bareRead(h, t.constData());
        benchmark::DoNotOptimize(n);
    }
    chm_close(h);
}
BENCHMARK(BM_BareReadAllTopics)->Unit(benchmark::kMillisecond);

void BM_RepeatedSearch(benchmark::State& state)
{
    rt::help::HelpFile file;
    file.open(helpFile());
    rt::help::HelpSearch search(file);
    search.find(u"карточка"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(search.find(u"Отчёт организации"_s).size());
}
BENCHMARK(BM_RepeatedSearch)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
