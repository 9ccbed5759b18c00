// The automatic backup copies: the settings of talven.ini [BACKUP], the
// rotation over weeks of starts on a fake clock, and a failed copy.
#include "data/AutoBackup.h"
#include "data/DBModUnit.h"
#include "runtime/ini/IniFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(AutoBackupSettings, ReadFromTheIniWithTheirDefaults)
{
    struct Case {
        const char* name;
        QByteArray ini;
        bool enabled;
        QString folder;
        int keepDaily;
        int keepWeekly;
    };
    const Case cases[] = {
        {"no file section", "[COMMON]\r\nprofile=2\r\n", true, u"backups"_s, 14, 8},
        {"all set", "[backup]\r\nEnabled=0\r\nfolder = /srv/copies \r\nkeep_daily=30\r\nkeep_weekly=0\r\n",
         false, u"/srv/copies"_s, 30, 0},
        {"not numbers", "[BACKUP]\r\nenabled=yes\r\nkeep_daily=many\r\nkeep_weekly=\r\n", true, u"backups"_s,
         14, 8},
        {"empty folder", "[BACKUP]\r\nfolder=\r\n", true, u"backups"_s, 14, 8},
        // The copy just written always stays.
        {"out of range", "[BACKUP]\r\nkeep_daily=0\r\nkeep_weekly=-3\r\n", true, u"backups"_s, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedWorkDir work;
        test::writeFile(work.file(u"talven.ini"_s), c.ini);
        const data::AutoBackupSettings s =
            data::readAutoBackupSettings(rt::IniFile(work.file(u"talven.ini"_s)));
        EXPECT_EQ(s.enabled, c.enabled);
        EXPECT_EQ(s.folder, c.folder);
        EXPECT_EQ(s.keepDaily, c.keepDaily);
        EXPECT_EQ(s.keepWeekly, c.keepWeekly);
    }
}

TEST(AutoBackupSettings, ARelativeFolderIsTheRegistersAndAnAbsoluteOneStays)
{
    data::AutoBackupSettings s;
    EXPECT_EQ(data::autoBackupFolder(s, u"/data/reg"_s), u"/data/reg/backups"_s);
    s.folder = u"../copies"_s;
    EXPECT_EQ(data::autoBackupFolder(s, u"/data/reg"_s), u"/data/copies"_s);
    s.folder = u"/mnt/other/"_s;
    EXPECT_EQ(data::autoBackupFolder(s, u"/data/reg"_s), u"/mnt/other"_s);
}

TEST(AutoBackupNames, OnlyTheDayPatternIsACopy)
{
    EXPECT_EQ(data::autoBackupFileName(QDate(2026, 1, 5)), u"talven-2026-01-05.sql"_s);
    EXPECT_EQ(data::autoBackupDay(u"talven-2026-01-05.sql"_s), QDate(2026, 1, 5));
    for (const QString& other :
         {u"talven-2026-01-05.sql.sha256"_s, u"talven-2026-02-30.sql"_s, u"Talven-2026-01-05.sql"_s,
          u"talven-2026-1-5.sql"_s, u"talven-2026-01-05.sql.bak"_s, u"my talven-2026-01-05.sql"_s,
          u"Копия_Тальвен.sql"_s})
        EXPECT_FALSE(data::autoBackupDay(other).isValid()) << other.toStdString();
}

// Starts on a fake clock: each start on a day makes that day's copy when it
// is due, as the program does, with a writer that writes a small script and
// its checksum file.
class Starts {
public:
    explicit Starts(const data::AutoBackupSettings& settings = {}) : settings_(settings)
    {
        QDir().mkpath(folder());
    }
    QString folder() const { return work_.file(u"backups"_s); }
    QString file(const QString& name) const { return folder() + u'/' + name; }

    void on(const QDate& day)
    {
        const data::AutoBackup backup(folder(), settings_, [day] { return day; });
        if (!backup.due())
            return;
        backup.run([](const QString& name, rt::Progress*) {
            test::writeFile(name, "script");
            test::writeFile(name + u".sha256"_s, "sum");
        });
    }
    // Every day from first to last for which take(day) holds.
    template <class Take> void daily(const QDate& first, const QDate& last, Take take)
    {
        for (QDate d = first; d <= last; d = d.addDays(1))
            if (take(d))
                on(d);
    }
    QStringList files() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // The days of the copies there, newest first, as dd.MM.
    QStringList copies() const
    {
        QStringList days;
        for (const QDate& d : data::AutoBackup(folder(), settings_).days())
            days << d.toString(u"dd.MM"_s);
        return days;
    }

private:
    test::ScopedWorkDir work_;
    data::AutoBackupSettings settings_;
};

QStringList daysFrom(const QDate& newest, int count, int step = 1)
{
    QStringList days;
    for (int i = 0; i < count; ++i)
        days << newest.addDays(-i * step).toString(u"dd.MM"_s);
    return days;
}

// 2 November 2026 is a Monday; 2026 has an ISO week 53 (28 December to
// 3 January).
const QDate Monday(2026, 11, 2);

TEST(AutoBackupRotation, WeeksOfStartsKeepTheNewestDailyAndOnePerWeek)
{
    const auto everyDay = [](const QDate&) { return true; };
    const auto weekdays = [](const QDate& d) { return d.dayOfWeek() <= 5; };
    struct Case {
        const char* name;
        QDate last;
        bool onlyWeekdays;
        QStringList kept; // newest first
    };
    const Case cases[] = {
        // A month of daily starts: 14 daily, then the newest of each older
        // week (only three weeks are older yet).
        {"a month daily", QDate(2026, 12, 1), false,
         daysFrom(QDate(2026, 12, 1), 14) + QStringList{u"17.11"_s, u"15.11"_s, u"08.11"_s}},
        // Ten weeks: 14 daily and the Sundays of the eight weeks before them.
        {"ten weeks daily", QDate(2027, 1, 10), false,
         daysFrom(QDate(2027, 1, 10), 14) + daysFrom(QDate(2026, 12, 27), 8, 7)},
        // Twelve weeks: the two oldest weeks are gone.
        {"twelve weeks daily", QDate(2027, 1, 24), false,
         daysFrom(QDate(2027, 1, 24), 14) + daysFrom(QDate(2027, 1, 10), 8, 7)},
        // Office weeks: days without a start have no copy and take no place;
        // the week of the oldest daily copies keeps its newest older one.
        {"twelve office weeks", QDate(2027, 1, 24), true,
         daysFrom(QDate(2027, 1, 22), 5) + daysFrom(QDate(2027, 1, 15), 5) +
             QStringList{u"08.01"_s, u"07.01"_s, u"06.01"_s, u"05.01"_s, u"04.01"_s, u"01.01"_s} +
             daysFrom(QDate(2026, 12, 25), 6, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Starts starts;
        if (c.onlyWeekdays)
            starts.daily(Monday, c.last, weekdays);
        else
            starts.daily(Monday, c.last, everyDay);
        EXPECT_EQ(starts.copies(), c.kept);
        // Each copy goes with its checksum file.
        EXPECT_EQ(starts.files().size(), 2 * c.kept.size());
    }
}

TEST(AutoBackupRotation, AGapOfWeeksKeepsTheCopiesThereAre)
{
    Starts starts;
    // Three weeks daily, three weeks away, then one start.
    starts.daily(Monday, Monday.addDays(20), [](const QDate&) { return true; });
    starts.on(Monday.addDays(41));
    const QStringList kept =
        QStringList{u"13.12"_s} + daysFrom(Monday.addDays(20), 13) + QStringList{u"09.11"_s, u"08.11"_s};
    EXPECT_EQ(starts.copies(), kept);
    // A second start the same day writes nothing.
    const QDateTime written = QFileInfo(starts.file(u"talven-2026-12-13.sql"_s)).lastModified();
    starts.on(Monday.addDays(41));
    EXPECT_EQ(QFileInfo(starts.file(u"talven-2026-12-13.sql"_s)).lastModified(), written);
}

TEST(AutoBackupRotation, OtherFilesInTheFolderAreNeverTouched)
{
    data::AutoBackupSettings settings;
    settings.keepDaily = 2;
    settings.keepWeekly = 1;
    Starts starts(settings);
    const QStringList others{u"notes.txt"_s,
                             u"Копия_Тальвен.sql"_s,
                             u"talven-2026-02-30.sql"_s,
                             u"talven-2026-10-01.sql.bak"_s,
                             u"talven-2026-10-02.sql.sha256"_s,
                             u".talven-2026-10-03.sql.tmp"_s};
    for (const QString& name : others)
        test::writeFile(starts.file(name), name.toUtf8());
    starts.daily(Monday, Monday.addDays(30), [](const QDate&) { return true; });
    EXPECT_EQ(starts.copies(), (QStringList{u"02.12"_s, u"01.12"_s, u"30.11"_s}));
    for (const QString& name : others)
        EXPECT_EQ(test::readFile(starts.file(name)), name.toUtf8()) << name.toStdString();
}

// A copy killed while it was written leaves its temporary file; the next
// copy deletes those of earlier days, and nothing else.
TEST(AutoBackupRotation, TemporaryFilesOfKilledCopiesGoOnceADayOld)
{
    const QDate today(2026, 12, 26);
    struct Case {
        QString name;
        QDateTime written;
        bool removed;
    };
    const QDateTime lateDayBefore(today.addDays(-2), QTime(23, 59));
    const Case cases[] = {
        {u".talven-2026-12-20.sql.1a2b3c4d.tmp"_s, lateDayBefore, true},
        {u".talven-2026-12-20.sql.sha256.f.tmp"_s, QDateTime(today.addDays(-30), QTime(8, 0)), true},
        // Another program may be writing these right now.
        {u".talven-2026-12-25.sql.1a2b3c4d.tmp"_s, QDateTime(today.addDays(-1), QTime(0, 1)), false},
        {u".talven-2026-12-26.sql.99.tmp"_s, QDateTime(today, QTime(9, 0)), false},
        // Not the writer's names.
        {u".talven-2026-12-20.sql.tmp"_s, lateDayBefore, false},
        {u".talven-2026-12-20.sql.1A2B.tmp"_s, lateDayBefore, false},
        {u".talven-2026-12-20.sql.123456789.tmp"_s, lateDayBefore, false},
        {u".talven-2026-02-30.sql.1a.tmp"_s, lateDayBefore, false},
        {u".talven-2026-12-20.sql.1a.tmp.part"_s, lateDayBefore, false},
        {u"talven-2026-12-20.sql.1a.tmp"_s, lateDayBefore, false},
        {u".Копия_Тальвен.sql.1a.tmp"_s, lateDayBefore, false},
        {u".talven-2026-12-20.sql.sha256.sha256.1a.tmp"_s, lateDayBefore, false},
    };
    test::ScopedWorkDir work;
    const QString folder = work.file(u"backups"_s);
    QDir().mkpath(folder);
    for (const Case& c : cases) {
        QFile file(folder + u'/' + c.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("partial");
        file.flush();
        ASSERT_TRUE(file.setFileTime(c.written, QFileDevice::FileModificationTime));
    }
    // A symbolic link of the writer's name is not its file.
    ASSERT_TRUE(QFile::link(folder + u"/notes.txt"_s, folder + u"/.talven-2026-12-19.sql.1a.tmp"_s));
    test::writeFile(folder + u"/notes.txt"_s, "notes");

    const data::AutoBackup backup(folder, data::AutoBackupSettings(), [&today] { return today; });
    const data::AutoBackup::Result result = backup.run([](const QString& name, rt::Progress*) {
        // The copy is written once the leftovers are gone.
        EXPECT_FALSE(
            QFileInfo::exists(QFileInfo(name).dir().filePath(u".talven-2026-12-20.sql.1a2b3c4d.tmp"_s)));
        test::writeFile(name, "script");
    });
    QStringList removed;
    for (const Case& c : cases) {
        EXPECT_EQ(QFileInfo::exists(folder + u'/' + c.name), !c.removed) << c.name.toStdString();
        if (c.removed)
            removed << c.name;
    }
    removed.sort();
    QStringList reported = result.leftovers;
    reported.sort();
    EXPECT_EQ(reported, removed);
    EXPECT_TRUE(result.notRemoved.isEmpty());
    EXPECT_TRUE(QFileInfo(folder + u"/.talven-2026-12-19.sql.1a.tmp"_s).isSymLink());
    EXPECT_EQ(test::readFile(folder + u"/notes.txt"_s), "notes");
}

TEST(AutoBackupRotation, AFailedCopyLeavesTheOlderOnesAndNoTemporaryFile)
{
    test::ScopedWorkDir work;
    test::createRegister(work.file(u"talvendata.sdb"_s), [](rt::Connection& db) {
        db.exec(u"INSERT INTO organisations (id, shortname) VALUES (1, 'Завод')"_s);
    });
    rt::Connection db;
    db.open(work.file(u"talvendata.sdb"_s), {});

    data::AutoBackupSettings settings;
    settings.keepDaily = 1;
    settings.keepWeekly = 0;
    const QString folder = work.file(u"backups"_s);
    QDir().mkpath(folder);
    const QStringList older{u"talven-2026-12-20.sql"_s, u"talven-2026-12-20.sql.sha256"_s,
                            u"talven-2026-12-25.sql"_s, u"talven-2026-12-25.sql.sha256"_s};
    for (const QString& name : older)
        test::writeFile(folder + u'/' + name, name.toUtf8());

    const data::AutoBackup backup(folder, settings, [] { return QDate(2026, 12, 26); });
    // The disk fills up once part of the script is written.
    QStringList whileWritten;
    const auto failingWrite = [&](const QString& fileName, rt::Progress*) {
        rt::SqlDumpWriter::Options options = TDumpComponent::ScriptOptions();
        options.writeFunction = [&, written = std::size_t(0)](int fd, const void* p, std::size_t n) mutable {
            if (written >= 100) {
                whileWritten = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
                errno = ENOSPC;
                return ssize_t(-1);
            }
            const ssize_t done = ::write(fd, p, std::min(n, 100 - written));
            written += std::size_t(std::max<ssize_t>(done, 0));
            return done;
        };
        rt::SqlDumpWriter(options).write(db, fileName);
    };
    EXPECT_THROW(backup.run(failingWrite), rt::IoError);
    // Had the program been killed there, the next copy would know its file.
    ASSERT_EQ(whileWritten.size(), older.size() + 1) << whileWritten.join(u' ').toStdString();
    for (const QString& name : whileWritten)
        EXPECT_EQ(data::isAutoBackupLeftover(name), !older.contains(name)) << name.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), older);
    for (const QString& name : older)
        EXPECT_EQ(test::readFile(folder + u'/' + name), name.toUtf8()) << name.toStdString();

    // The same copy written whole replaces them as the rotation says.
    backup.run([&db](const QString& fileName, rt::Progress*) {
        rt::SqlDumpWriter(TDumpComponent::ScriptOptions()).write(db, fileName);
    });
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{u"talven-2026-12-26.sql"_s, u"talven-2026-12-26.sql.sha256"_s}));
}

} // namespace
