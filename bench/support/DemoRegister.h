#pragma once

// A demo register made by the administrator's tool, for the benchmarks that
// drive the whole program on realistic data.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace bench {

// Runs `talven-admin demo DIR --organisations N`; a failure ends the benchmark.
inline void makeDemoRegister(const QString& adminPath, const QString& dir, int organisations)
{
    QProcess admin;
    admin.start(adminPath, {QStringLiteral("demo"), dir, QStringLiteral("--organisations"),
                            QString::number(organisations)});
    if (!admin.waitForFinished(300'000) || admin.exitStatus() != QProcess::NormalExit ||
        admin.exitCode() != 0) {
        std::fprintf(stderr, "talven-admin demo failed: %s\n", admin.readAllStandardError().constData());
        std::exit(1);
    }
}

} // namespace bench
