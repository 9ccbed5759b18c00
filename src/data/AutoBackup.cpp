#include "data/AutoBackup.h"

#include "runtime/core/Error.h"
#include "runtime/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace data {

AutoBackupSettings readAutoBackupSettings(const rt::IniFile& ini)
{
    const AutoBackupSettings defaults;
    AutoBackupSettings s;
    const QString section = u"BACKUP"_s;
    s.enabled = ini.readInteger(section, u"enabled"_s, 1) != 0;
    s.folder = ini.readString(section, u"folder"_s, defaults.folder);
    if (s.folder.isEmpty())
        s.folder = defaults.folder;
    s.keepDaily = std::max(1, ini.readInteger(section, u"keep_daily"_s, defaults.keepDaily));
    s.keepWeekly = std::max(0, ini.readInteger(section, u"keep_weekly"_s, defaults.keepWeekly));
    return s;
}

QString autoBackupFileName(const QDate& day)
{
    return u"talven-"_s + day.toString(u"yyyy-MM-dd"_s) + u".sql"_s;
}

QDate autoBackupDay(const QString& fileName)
{
    static const QRegularExpression pattern(u"^talven-(\\d{4}-\\d{2}-\\d{2})\\.sql$"_s);
    const QRegularExpressionMatch m = pattern.match(fileName);
    return m.hasMatch() ? QDate::fromString(m.captured(1), u"yyyy-MM-dd"_s) : QDate();
}

QList<QDate> keptBackupDays(QList<QDate> days, int keepDaily, int keepWeekly)
{
    std::sort(days.begin(), days.end(), std::greater<>());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    QList<QDate> kept = days.mid(0, std::max(0, keepDaily));
    int weeks = 0;
    int lastWeek = 0;
    int lastYear = 0;
    for (qsizetype i = kept.size(); i < days.size() && weeks < keepWeekly; ++i) {
        int year = 0;
        const int week = days[i].weekNumber(&year);
        // Newest first: the first copy met of a week is its newest.
        if (week == lastWeek && year == lastYear)
            continue;
        lastWeek = week;
        lastYear = year;
        kept << days[i];
        ++weeks;
    }
    return kept;
}

bool isAutoBackupLeftover(const QString& fileName)
{
    // The name SqlDumpWriter gives the file it writes: a dot, the target's
    // name, a dot and up to eight hexadecimal digits, ".tmp".
    static const QRegularExpression pattern(
        u"^\\.(talven-\\d{4}-\\d{2}-\\d{2}\\.sql)(\\.sha256)?\\.[0-9a-f]{1,8}\\.tmp$"_s);
    const QRegularExpressionMatch m = pattern.match(fileName);
    return m.hasMatch() && autoBackupDay(m.captured(1)).isValid();
}

bool autoBackupDue(const QList<QDate>& days, const QDate& today)
{
    return !days.contains(today);
}

QString autoBackupFolder(const AutoBackupSettings& settings, const QString& baseDir)
{
    return QDir::cleanPath(QDir(baseDir).absoluteFilePath(settings.folder));
}

AutoBackup::AutoBackup(QString folder, const AutoBackupSettings& settings, Clock today)
    : folder_(std::move(folder)), settings_(settings), today_(std::move(today))
{
}

QList<QDate> AutoBackup::days() const
{
    QList<QDate> found;
    const QStringList names = QDir(folder_).entryList({u"talven-*.sql"_s}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QDate day = autoBackupDay(name);
        if (day.isValid())
            found << day;
    }
    std::sort(found.begin(), found.end(), std::greater<>());
    return found;
}

bool AutoBackup::due() const
{
    return autoBackupDue(days(), today_());
}

QString AutoBackup::target() const
{
    return QDir(folder_).filePath(autoBackupFileName(today_()));
}

AutoBackup::Result AutoBackup::run(const WriteFunction& write, rt::Progress* progress) const
{
    if (!QDir().mkpath(folder_))
        throw rt::IoError(u"Не удается создать папку "_s + QDir::toNativeSeparators(folder_));
    Result result;
    // First, as they may be what filled the disk.
    removeLeftovers(result);
    result.written = target();
    write(result.written, progress);

    // Only a complete copy makes older ones expendable.
    const QList<QDate> all = days();
    const QList<QDate> kept = keptBackupDays(all, settings_.keepDaily, settings_.keepWeekly);
    const QDir dir(folder_);
    for (const QDate& day : all) {
        if (kept.contains(day))
            continue;
        const QString name = autoBackupFileName(day);
        const QString checksum = name + u".sha256"_s;
        if (dir.exists(checksum) && !QFile::remove(dir.filePath(checksum))) {
            result.notRemoved << checksum;
            continue;
        }
        if (QFile::remove(dir.filePath(name)))
            result.removed << name;
        else
            result.notRemoved << name;
    }
    return result;
}

void AutoBackup::removeLeftovers(Result& result) const
{
    const QDate yesterday = today_().addDays(-1);
    const QDir dir(folder_);
    const QFileInfoList files =
        dir.entryInfoList({u".talven-*.tmp"_s}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        if (!isAutoBackupLeftover(file.fileName()) || file.lastModified().date() >= yesterday)
            continue;
        if (QFile::remove(file.filePath()))
            result.leftovers << file.fileName();
        else
            result.notRemoved << file.fileName();
    }
}

} // namespace data
