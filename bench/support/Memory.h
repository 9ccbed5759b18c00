#pragma once

// The process's memory for the benchmarks: its resident size and the
// high-water mark of it that /proc keeps, which can be reset to the resident
// size so that a peak measured afterwards belongs to what ran since. Peaks
// are clean only in a fresh process (or one benchmark run alone): memory freed
// earlier stays with the allocator.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>

namespace bench {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when absent.
inline long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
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

// Resets the high-water mark to the resident size; false when refused.
inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

inline double residentMiB()
{
    return double(statusKb("VmRSS")) / 1024.0;
}

// The process's peak resident size (since start, or since resetPeak()).
inline double peakMiB()
{
    return double(statusKb("VmHWM")) / 1024.0;
}

// Runs this program again with args, for a measurement in a fresh process,
// and returns the number it prints; -1 when it fails.
inline double numberFromChild(const QStringList& args)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(300'000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toDouble();
}

} // namespace bench
