// Our SQL dump writer against the sqlite3 shell's ".dump" on a register of
// 100,000 organisations (about 40 columns, Cyrillic text), both in one run.
// Set TALVEN_BENCH_DB to a database file to use it instead of the built one.

#include "runtime/dump/SqlDumpWriter.h"
#include "runtime/sqlite/Sqlite.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

extern char** environ;

namespace {

constexpr int kOrganisations = 100000;

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

void buildDatabase(const QString& path)
{
    rt::Connection db;
    db.open(path, rt::Connection::Options{.create = true});
    QString columns = u"id INTEGER PRIMARY KEY AUTOINCREMENT, branch_id INTEGER, num INTEGER, "
                      u"shortname TEXT, fullname TEXT, address TEXT, postaddress TEXT, phone TEXT, "
                      u"email TEXT, head TEXT, note TEXT, founded TEXT, nextcheck TEXT, volume REAL, "
                      u"share REAL, doc BLOB"_s;
    for (int i = 0; i < 24; ++i)
        columns += u", c%1 %2"_s.arg(i).arg(i % 3 == 0 ? u"TEXT"_s : u"INTEGER"_s);
    db.exec(u"CREATE TABLE organisations(%1)"_s.arg(columns));
    db.exec(u"CREATE TABLE branches(id INTEGER PRIMARY KEY, title TEXT, code INTEGER, parent_id INTEGER)"_s);

    rt::Transaction tx(db);
    QString placeholders = u"?"_s;
    for (int i = 2; i <= 39; ++i)
        placeholders += u", ?"_s;
    rt::Statement ins(
        db, u"INSERT INTO organisations(branch_id, num, shortname, fullname, address, postaddress, "
            u"phone, email, head, note, founded, nextcheck, volume, share, doc%1) VALUES (%2)"_s.arg(
                [] {
                    QString s;
                    for (int i = 0; i < 24; ++i)
                        s += u", c%1"_s.arg(i);
                    return s;
                }(),
                placeholders));
    for (int n = 1; n <= kOrganisations; ++n) {
        int p = 1;
        ins.bind(p++, n % 97);
        ins.bind(p++, n);
        ins.bind(p++, u"ООО «Архивное хозяйство № %1»"_s.arg(n));
        ins.bind(
            p++,
            u"Общество с ограниченной ответственностью «Архивное хозяйство № %1» Ёлкинского района"_s.arg(n));
        ins.bind(p++, u"г. Тальвен, ул. Набережная, д. %1, кв. %2"_s.arg(n % 300).arg(n % 77));
        ins.bind(p++, n % 5 ? QVariant(u"630%1, а/я %2"_s.arg(n % 1000, 3, 10, QChar(u'0')).arg(n % 50))
                            : QVariant());
        ins.bind(p++, u"(383) 2%1-%2"_s.arg(n % 100, 2, 10, QChar(u'0')).arg(n % 10000, 4, 10, QChar(u'0')));
        ins.bind(p++, u"org%1@example.ru"_s.arg(n));
        ins.bind(p++, u"Иванов Пётр Сергеевич"_s);
        ins.bind(p++, n % 3 ? QVariant()
                            : QVariant(u"Примечание: переименована в %1 году; документы 'по описи'"_s.arg(
                                  1990 + n % 30)));
        ins.bind(p++, u"19%1-0%2-1%3"_s.arg(50 + n % 49).arg(1 + n % 9).arg(n % 10));
        ins.bind(p++, u"2024-05-%1"_s.arg(10 + n % 19));
        ins.bind(p++, 12.5 + n * 0.25);
        ins.bind(p++, n / 7.0);
        ins.bind(p++, n % 50 ? QVariant() : QVariant(QByteArray(16, char(n))));
        for (int i = 0; i < 24; ++i) {
            if (i % 3 == 0)
                ins.bind(p++, u"Поле %1"_s.arg(i));
            else
                ins.bind(p++, (n * (i + 1)) % 2000);
        }
        ins.exec();
        ins.reset();
    }
    for (int b = 1; b <= 97; ++b)
        db.exec(u"INSERT INTO branches VALUES (%1, 'Отрасль %1', %2, NULL)"_s.arg(b).arg(b % 40 + 1));
    tx.commit();
}

const QString& databasePath()
{
    static const QString path = [] {
        const QString given = qEnvironmentVariable("TALVEN_BENCH_DB");
        if (!given.isEmpty())
            return given;
        const QString built = workDir().filePath(u"talvendata.sdb"_s);
        buildDatabase(built);
        return built;
    }();
    return path;
}

void BM_OurWriter(benchmark::State& state)
{
    rt::Connection db;
    db.open(databasePath(), rt::Connection::Options{});
    const QString out = workDir().filePath(u"ours.sql"_s);
    for (auto _ : state)
        rt::SqlDumpWriter().write(db, out);
    state.SetBytesProcessed(state.iterations() * QFileInfo(out).size());
}

void BM_Sqlite3ShellDump(benchmark::State& state)
{
    const QString shell = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell");
        return;
    }
    const QByteArray program = shell.toLocal8Bit();
    const QByteArray db = databasePath().toLocal8Bit();
    const QByteArray out = workDir().filePath(u"shell.sql"_s).toLocal8Bit();
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(db.constData()),
                        const_cast<char*>(".dump"), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            state.SkipWithError("cannot start the sqlite3 shell");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the sqlite3 shell failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(QString::fromLocal8Bit(out)).size());
}

} // namespace

BENCHMARK(BM_OurWriter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite3ShellDump)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
