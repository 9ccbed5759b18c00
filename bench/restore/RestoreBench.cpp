// Restoring the backup script of a demo register (talven-admin demo, 10,000
// and 100,000 organisations) into an empty register made by talven-admin init:
// our restore against the sqlite3 shell reading the same script converted to
// UTF-8 inside one BEGIN ... COMMIT. Both run as processes, each iteration
// into a fresh copy of the same empty register (the copy is not timed).

#include "support/DemoRegister.h"

#include "runtime/text/Cp1251.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Scripts {
    QString ours;     // the backup script as talven-admin backup writes it
    QString utf8;     // the same in UTF-8 between BEGIN; and COMMIT;
    QString empty;    // an empty register
    qint64 bytes = 0; // size of the backup script
};

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(600'000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

const Scripts& scripts(int organisations)
{
    static std::map<int, Scripts> made;
    auto found = made.find(organisations);
    if (found != made.end())
        return found->second;
    const QString admin = QString::fromUtf8(TALVEN_ADMIN_PATH);
    const QString dir = workDir().filePath(QString::number(organisations));
    bench::makeDemoRegister(admin, dir + u"/demo"_s, organisations);
    Scripts s;
    s.ours = dir + u"/copy.sql"_s;
    s.utf8 = dir + u"/copy-utf8.sql"_s;
    s.empty = dir + u"/empty/talvendata.sdb"_s;
    if (!run(admin, {u"backup"_s, dir + u"/demo/talvendata.sdb"_s, s.ours}) ||
        !run(admin, {u"init"_s, dir + u"/empty"_s})) {
        std::fprintf(stderr, "talven-admin backup or init failed\n");
        std::exit(1);
    }
    QFile in(s.ours);
    QFile out(s.utf8);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot convert the script\n");
        std::exit(1);
    }
    const QByteArray script = in.readAll();
    s.bytes = script.size();
    out.write("BEGIN;\n");
    out.write(rt::cp1251::decodeToUtf8(script));
    out.write("COMMIT;\n");
    return made.emplace(organisations, s).first->second;
}

// Times program args... restoring into a fresh copy of the empty register.
void restoreInto(benchmark::State& state, const QString& program,
                 const std::function<QStringList(const Scripts&, const QString&)>& args)
{
    const Scripts& s = scripts(int(state.range(0)));
    const QString target = workDir().filePath(u"target.sdb"_s);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        QFile::copy(s.empty, target);
        state.ResumeTiming();
        if (!run(program, args(s, target))) {
            state.SkipWithError("the restore failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * s.bytes);
}

void BM_OurRestore(benchmark::State& state)
{
    restoreInto(state, QString::fromUtf8(TALVEN_ADMIN_PATH), [](const Scripts& s, const QString& target) {
        return QStringList{u"restore"_s, s.ours, target};
    });
}

void BM_Sqlite3ShellRestore(benchmark::State& state)
{
    const QString shell = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell");
        return;
    }
    restoreInto(state, shell, [](const Scripts& s, const QString& target) {
        return QStringList{u"-bail"_s, target, u".read '%1'"_s.arg(s.utf8)};
    });
}

} // namespace

BENCHMARK(BM_OurRestore)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite3ShellRestore)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
