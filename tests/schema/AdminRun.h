#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The administrator's tool as the tests run it.
namespace admintest {

struct AdminRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the administrator's tool named by TALVEN_ADMIN. A tool that cannot be
// run gives exit code -1 and the reason in err (no test failure of its own, so
// that it also works in a suite set-up).
inline AdminRun admin(const QStringList& args)
{
    AdminRun r;
    const QString program = qEnvironmentVariable("TALVEN_ADMIN");
    if (program.isEmpty()) {
        r.err = QStringLiteral("TALVEN_ADMIN is not set");
        return r;
    }
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120'000)) {
        r.err = QStringLiteral("talven-admin did not finish: ") + p.errorString();
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace admintest
