#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace rt {
class IniFile;
class Progress;
} // namespace rt

// The automatic backup copies: once a day, at start, the program writes the
// backup script into a folder of its own (backups/ beside the register) and
// keeps the newest copies by a rotation rule. An automatic copy is a file
// named talven-YYYY-MM-DD.sql (the day it was written) with its checksum file
// talven-YYYY-MM-DD.sql.sha256; nothing else in the folder is ever touched.
namespace data {

// talven.ini [BACKUP]: enabled (0 turns the copies off), folder (relative to
// the register's folder), keep_daily, keep_weekly.
struct AutoBackupSettings {
    bool enabled = true;
    QString folder = QStringLiteral("backups");
    int keepDaily = 14;
    int keepWeekly = 8;
};
// A missing key, or a value that is no integer, reads as its default; an
// empty folder as "backups". keep_daily below 1 reads as 1 (the copy just
// written always stays), keep_weekly below 0 as 0.
AutoBackupSettings readAutoBackupSettings(const rt::IniFile& ini);

// The copy of a day: "talven-2026-12-26.sql".
QString autoBackupFileName(const QDate& day);
// The day of a copy's file name; invalid for every other name (the checksum
// file, another .sql, a name with a day that does not exist).
QDate autoBackupDay(const QString& fileName);

// The rotation rule, over the days that have copies (in any order, each
// once): kept are the newest keepDaily copies, and of the older ones the
// newest copy of each ISO week, for the newest keepWeekly such weeks. The
// copies count, not the calendar: days the program did not start have no
// copy and take no place. Returns the kept days, newest first.
QList<QDate> keptBackupDays(QList<QDate> days, int keepDaily, int keepWeekly);

// Whether fileName is a temporary file of a copy while it is written (the
// copy's or its checksum file's): ".talven-YYYY-MM-DD.sql.<hex>.tmp" or
// ".talven-YYYY-MM-DD.sql.sha256.<hex>.tmp". A writer that was killed leaves
// one behind.
bool isAutoBackupLeftover(const QString& fileName);

// Whether a copy is due: the folder has no copy of today.
bool autoBackupDue(const QList<QDate>& days, const QDate& today);

// The folder of the copies: the setting as it is when absolute, else
// resolved against baseDir (the register's folder; for a register on a
// server the working directory).
QString autoBackupFolder(const AutoBackupSettings& settings, const QString& baseDir);

// One start's automatic copy in a folder. today is the clock (tests give a
// fake one).
class AutoBackup {
public:
    using Clock = std::function<QDate()>;
    // Writes the backup script and its checksum file to fileName, replacing
    // it only by a complete one (TDumpComponent::WriteBackup).
    using WriteFunction = std::function<void(const QString& fileName, rt::Progress* progress)>;

    AutoBackup(QString folder, const AutoBackupSettings& settings, Clock today = &QDate::currentDate);

    const QString& folder() const { return folder_; }
    // The days of the copies in the folder, newest first (none when it does
    // not exist).
    QList<QDate> days() const;
    bool due() const;
    // Today's copy.
    QString target() const;

    struct Result {
        QString written;        // the copy just written
        QStringList removed;    // the copies the rotation deleted (file names)
        QStringList leftovers;  // the temporary files of earlier writers deleted
        QStringList notRemoved; // those of either it could not delete
    };
    // Makes the folder when needed, deletes the temporary files that writers
    // of earlier days left (last written before yesterday: one of today may
    // be another program's copy being written), writes today's copy and only
    // then deletes the copies the rotation no longer keeps, with their
    // checksum files.
    // Throws rt::Error when the folder cannot be made or the copy cannot be
    // written: every older copy is then as it was.
    Result run(const WriteFunction& write, rt::Progress* progress = nullptr) const;

private:
    void removeLeftovers(Result& result) const;

    QString folder_;
    AutoBackupSettings settings_;
    Clock today_;
};

} // namespace data
