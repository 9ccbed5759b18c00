#pragma once

// A demo register on a throw-away database server, for the benchmarks of the
// server engine: the server is the one TALVEN_BENCH_SERVER names (a
// postgresql:// URI of its database "postgres"), else one started for the run
// by scripts/pg-test-server.sh and stopped at its end; the register is made by
// talven-admin demo (TALVEN_BENCH_ORGANISATIONS, default 100000) or read from
// TALVEN_BENCH_REGISTER, and copied into a new database of the server through
// the engine. Both the file and the server's copy stay for the whole run.

#include "data/Schema.h"
#include "runtime/sqlite/Sqlite.h"

#include "support/DemoRegister.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace bench {

inline int organisationsWanted()
{
    const QByteArray n = qgetenv("TALVEN_BENCH_ORGANISATIONS");
    return n.isEmpty() ? 100000 : n.toInt();
}

[[noreturn]] inline void giveUp(const QString& what)
{
    std::fprintf(stderr, "%s\n", what.toLocal8Bit().constData());
    std::exit(1);
}

// Copies every table of the register from one connection to the other
// (the target holding the empty schema), in one transaction, a few hundred
// rows a statement; the identity keys of the server go on after the highest
// key copied.
inline void copyRegister(rt::Connection& from, rt::Connection& to)
{
    rt::Transaction tx(to);
    for (const QString& table : data::requiredTables()) {
        rt::Statement read(from, QStringLiteral("SELECT * FROM %1").arg(table));
        const int n = read.columnCount();
        QStringList names;
        for (int i = 0; i < n; ++i)
            names << read.columnName(i);
        const QString marks = QStringLiteral("(") + QStringList(n, QStringLiteral("?")).join(u',') + u')';
        constexpr int Batch = 50;
        auto insert = [&](int rows) {
            return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                .arg(table, names.join(u','), QStringList(rows, marks).join(u','));
        };
        rt::Statement full(to, insert(Batch));
        std::vector<QVariant> held;
        held.reserve(size_t(n * Batch));
        auto flush = [&](rt::Statement& st) {
            for (size_t i = 0; i < held.size(); ++i)
                st.bind(int(i) + 1, held[i]);
            st.exec();
            st.reset();
            held.clear();
        };
        while (read.step()) {
            for (int i = 0; i < n; ++i)
                held.push_back(read.value(i));
            if (held.size() == size_t(n * Batch))
                flush(full);
        }
        if (!held.empty()) {
            rt::Statement rest(to, insert(int(held.size()) / n));
            flush(rest);
        }
        if (names.contains(QStringLiteral("id")))
            to.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                   "(SELECT COALESCE(MAX(id), 0) + 1 FROM %1), false)")
                        .arg(table));
    }
    tx.commit();
    to.exec(QStringLiteral("ANALYZE"));
}

class ServerRegister {
public:
    ServerRegister()
    {
        // The server.
        server_ = qEnvironmentVariable("TALVEN_BENCH_SERVER");
        if (server_.isEmpty()) {
            state_ = dir_.filePath(QStringLiteral("server"));
            run({QStringLiteral(TALVEN_SOURCE_DIR "/scripts/pg-test-server.sh"), QStringLiteral("start"),
                 state_});
            QFile uri(state_ + QStringLiteral("/uri"));
            if (!uri.open(QIODevice::ReadOnly))
                giveUp(QStringLiteral("the test server wrote no URI"));
            server_ = QString::fromUtf8(uri.readAll()).trimmed();
        }
        // The register as a file.
        file_ = qEnvironmentVariable("TALVEN_BENCH_REGISTER");
        if (file_.isEmpty()) {
            file_ = dir_.filePath(QStringLiteral("register"));
            makeDemoRegister(QStringLiteral(TALVEN_ADMIN_PATH), file_, organisationsWanted());
        }
        // Its copy on the server.
        name_ = QStringLiteral("talven_bench_%1").arg(QCoreApplication::applicationPid());
        {
            rt::Connection admin;
            admin.openServer(server_);
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name_));
            admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name_));
        }
        QUrl url(server_);
        url.setPath(u'/' + name_);
        uri_ = url.toString();
        rt::Connection from;
        from.open(file_ + QStringLiteral("/talvendata.sdb"), rt::Connection::Options{});
        rt::Connection to;
        to.openServer(uri_);
        data::createSchema(to);
        copyRegister(from, to);
        // A working folder whose talven.ini names the server.
        QDir().mkpath(workDir());
        QFile ini(workDir() + QStringLiteral("/talven.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            giveUp(QStringLiteral("cannot write talven.ini"));
        ini.write("[DATABASE]\nserver=" + uri_.toUtf8() + "\n");
    }

    ~ServerRegister()
    {
        try {
            rt::Connection admin;
            admin.openServer(server_);
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cannot drop the benchmark's database: %s\n", e.what());
        }
        if (!state_.isEmpty())
            run({QStringLiteral(TALVEN_SOURCE_DIR "/scripts/pg-test-server.sh"), QStringLiteral("stop"),
                 state_});
    }
    ServerRegister(const ServerRegister&) = delete;
    ServerRegister& operator=(const ServerRegister&) = delete;

    // The postgresql:// URI of the register's database.
    const QString& uri() const { return uri_; }
    // The folder holding the register's file talvendata.sdb.
    const QString& fileDir() const { return file_; }
    // A working folder whose talven.ini names the server's register.
    QString workDir() const { return dir_.filePath(QStringLiteral("work")); }
    // A folder for the run's own files.
    QString scratch(const QString& name) const { return dir_.filePath(name); }

private:
    static void run(const QStringList& command)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(command.first(), command.mid(1));
        if (!p.waitForFinished(120'000) || p.exitCode() != 0)
            giveUp(QStringLiteral("failed: ") + command.join(u' '));
    }

    QTemporaryDir dir_;
    QString state_;
    QString server_;
    QString file_;
    QString name_;
    QString uri_;
};

} // namespace bench
