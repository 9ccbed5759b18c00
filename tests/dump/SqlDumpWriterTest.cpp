#include "DumpFixture.h"

#include "runtime/core/Error.h"
#include "runtime/core/Progress.h"
#include "runtime/dump/SqlDumpWriter.h"
#include "runtime/sqlite/Sqlite.h"
#include "runtime/text/Cp1251.h"

#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <clocale>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QDateTime kDate(QDate(2024, 3, 5), QTime(14, 7, 9));

rt::SqlDumpWriter::Options fixedOptions()
{
    rt::SqlDumpWriter::Options o;
    o.dataAccessName = u"Test data access"_s;
    o.dataAccessVersion = u"2.5"_s;
    o.databaseName = u"talvendata.sdb"_s;
    o.scriptDate = kDate;
    o.locale = QLocale(QLocale::Russian, QLocale::Russia);
    return o;
}

QByteArray expectedHeader(const QDateTime& date, const QLocale& locale)
{
    const QByteArray version = QByteArray(sqlite3_libversion());
    return "-- Test data access version: 2.5\r\n"_ba + "-- SQLite server version: "_ba + version + "\r\n"_ba +
           "-- SQLite client version: "_ba + version + "\r\n"_ba + "-- Script date "_ba +
           rt::cp1251::encode(rt::SqlDumpWriter::scriptDateText(date, locale)) + "\r\n"_ba +
           "-- ---------------------------------------------------------------------- \r\n"
           "-- Server: \r\n"
           "-- Database: talvendata.sdb\r\n"
           "\r\n"_ba;
}

// Files in a folder other than those named.
QStringList strayFiles(const QString& folder, const QStringList& expected)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : expected)
        files.removeAll(name);
    return files;
}

class SqlDumpWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dumptest::createSample(work.file(u"talvendata.sdb"_s));
        db.open(work.file(u"talvendata.sdb"_s), rt::Connection::Options{});
    }

    test::ScopedWorkDir work;
    rt::Connection db;
};

TEST_F(SqlDumpWriterTest, WritesTheSampleByteForByte)
{
    const QString out = work.file(u"copy.sql"_s);
    rt::SqlDumpWriter(fixedOptions()).write(db, out);
    const QByteArray script = dumptest::readFile(out);
    const QByteArray expected = expectedHeader(kDate, fixedOptions().locale) + dumptest::expectedSampleBody();
    EXPECT_EQ(script.toStdString(), expected.toStdString());
    EXPECT_FALSE(script.startsWith("\xEF\xBB\xBF"));
    // Every line feed is part of a CR LF.
    EXPECT_EQ(script.count('\n'), script.count("\r\n"));
    // No view block, no statement other than DELETE and INSERT.
    EXPECT_FALSE(script.contains("v_items"));
    for (const char* word : {"CREATE", "DROP", "ALTER", "BEGIN", "COMMIT"})
        EXPECT_FALSE(script.contains(word)) << word;
}

// A database on a server gives the statements a file with the same rows
// gives: each table's rows in the order of its key (a server stores a changed
// row anew, so its own order moves), values as the file engine has them.
class DumpOnEngines : public test::EngineTest {
protected:
    test::ScopedWorkDir work;
    rt::Connection db;
};

TEST_P(DumpOnEngines, TheSameRowsGiveTheSameStatements)
{
    const test::EmptyDatabase made(engine(), work.file(u"talvendata.sdb"_s), db);
    db.exec(u"CREATE TABLE items (id %1, n INTEGER, t TEXT, d DATE, r %2)"_s.arg(made.key(), made.real()));
    db.exec(u"INSERT INTO items (n, t, d, r) VALUES (10, 'it''s', '2020-05-01', 2.5), "
            u"(NULL, 'Ёлка', NULL, -0.125), (-7, '', '1999-12-31', NULL)"_s);
    db.exec(u"UPDATE items SET n = 11 WHERE id = 1"_s);
    const QString out = work.file(u"copy.sql"_s);
    rt::SqlDumpWriter(fixedOptions()).write(db, out);
    QByteArray body = dumptest::readFile(out);
    body = body.mid(body.indexOf("\r\n\r\n") + 4);
    // A file's own sequence table comes last.
    if (onServer())
        EXPECT_FALSE(body.contains("sqlite_sequence"));
    else
        body.truncate(body.indexOf("\r\nDELETE FROM sqlite_sequence;"));
    EXPECT_EQ(body.toStdString(), "\r\n"
                                  "DELETE FROM items;\r\n"
                                  "INSERT INTO items VALUES (1, 11, 'it''s', '2020-05-01', 2.5);\r\n"
                                  "INSERT INTO items VALUES (2, NULL, '\xA8\xEB\xEA\xE0', NULL, -0.125);\r\n"
                                  "INSERT INTO items VALUES (3, -7, '', '1999-12-31', NULL);\r\n");
}

TALVEN_ON_BOTH_ENGINES(DumpOnEngines);

// The progress object hears every row once, counted across the tables, and
// the script stays byte for byte the same.
TEST_F(SqlDumpWriterTest, ProgressCountsEveryRowWritten)
{
    struct Counts : rt::Progress {
        QList<qint64> seen;
        void advance(qint64 done, qint64 total) override
        {
            EXPECT_EQ(total, -1);
            seen << done;
        }
    } counts;
    rt::SqlDumpWriter::Options o = fixedOptions();
    o.progress = &counts;
    const QString out = work.file(u"copy.sql"_s);
    rt::SqlDumpWriter(o).write(db, out);
    const QByteArray script = dumptest::readFile(out);
    EXPECT_EQ(script, expectedHeader(kDate, o.locale) + dumptest::expectedSampleBody());
    const qint64 inserts = script.count("\r\nINSERT INTO ");
    ASSERT_GT(inserts, 0);
    ASSERT_EQ(counts.seen.size(), inserts);
    for (qsizetype i = 0; i < counts.seen.size(); ++i)
        EXPECT_EQ(counts.seen[i], i + 1);
}

TEST(SqlDumpWriterDate, ShortDateAndLongTimeWithoutTimeAtMidnight)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    EXPECT_EQ(rt::SqlDumpWriter::scriptDateText(QDateTime(QDate(2024, 3, 5), QTime(0, 0)), ru),
              u"05.03.2024"_s);
    const QString withTime = rt::SqlDumpWriter::scriptDateText(kDate, ru);
    EXPECT_EQ(withTime, u"05.03.2024 14:07:09"_s) << "no time zone name";
    // A second past midnight is not midnight.
    const QString second =
        rt::SqlDumpWriter::scriptDateText(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1)), ru);
    EXPECT_EQ(second, u"05.03.2024 00:00:01"_s);
}

TEST_F(SqlDumpWriterTest, HeaderNamesTheConnectionAndTodayByDefault)
{
    const QString out = work.file(u"copy.sql"_s);
    const QDate today = QDate::currentDate();
    rt::SqlDumpWriter().write(db, out);
    const QList<QByteArray> lines = dumptest::readFile(out).split('\n');
    ASSERT_GT(lines.size(), 8);
    EXPECT_TRUE(lines[3].startsWith("-- Script date "_ba +
                                    QLocale::system().toString(today, QLocale::ShortFormat).toLatin1()));
    EXPECT_EQ(lines[6], "-- Database: "_ba + QFile::encodeName(db.path()) + "\r"_ba);
}

TEST_F(SqlDumpWriterTest, NumbersIgnoreACommaDecimalLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::string oldNumeric = std::setlocale(LC_NUMERIC, nullptr);
    bool commaLocale = false;
    for (const char* name : {"de_DE.UTF-8", "ru_RU.UTF-8", "de_DE.utf8", "ru_RU.utf8", "de_DE", "ru_RU"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            commaLocale = true;
            break;
        }
    }
    const QString out = work.file(u"copy.sql"_s);
    rt::SqlDumpWriter(fixedOptions()).write(db, out);
    std::setlocale(LC_NUMERIC, oldNumeric.c_str());
    QLocale::setDefault(previous);

    const QByteArray script = dumptest::readFile(out);
    EXPECT_TRUE(script.contains("'it''s', 12.5);"));
    EXPECT_TRUE(script.contains("(3, 12.5, 'x', '17', 0.00001);"));
    if (!commaLocale)
        std::printf("note: no comma-decimal C locale installed; only the Qt default locale was changed\n");
}

TEST(SqlDumpWriterEmpty, EmptyTablesGiveOnlyTheirDeleteLine)
{
    test::ScopedWorkDir work;
    dumptest::createEmpty(work.file(u"talvendata.sdb"_s));
    rt::Connection db;
    db.open(work.file(u"talvendata.sdb"_s), rt::Connection::Options{});
    rt::SqlDumpWriter(fixedOptions()).write(db, work.file(u"copy.sql"_s));
    // No AUTOINCREMENT row yet, but the sequence table exists and has its block.
    EXPECT_EQ(dumptest::readFile(work.file(u"copy.sql"_s)), expectedHeader(kDate, fixedOptions().locale) +
                                                                "\r\nDELETE FROM Zeta;\r\n"
                                                                "\r\nDELETE FROM empty;\r\n"
                                                                "\r\nDELETE FROM items;\r\n"
                                                                "\r\nDELETE FROM \"my table\";\r\n"
                                                                "\r\nDELETE FROM \"order\";\r\n"
                                                                "\r\nDELETE FROM sqlite_sequence;\r\n"_ba);
}

TEST_F(SqlDumpWriterTest, ReplacesAnExistingFileAndLeavesNoTemporaryFile)
{
    const QString out = work.file(u"copy.sql"_s);
    test::writeFile(out, QByteArray(100000, 'o'));
    // Only its owner may read the old copy: the new one keeps that.
    ASSERT_TRUE(QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    rt::SqlDumpWriter(fixedOptions()).write(db, out);
    EXPECT_TRUE(dumptest::readFile(out).endsWith(dumptest::expectedSampleBody()));
    EXPECT_EQ(strayFiles(work.path(), {u"talvendata.sdb"_s, u"copy.sql"_s}), QStringList());
    EXPECT_EQ(QFileInfo(out).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The checksum file, when asked for: the script's digest and name as
// sha256sum writes them, replacing an older one; none without the option.
TEST_F(SqlDumpWriterTest, WritesTheChecksumFileBesideTheScriptWhenAsked)
{
    const QString out = work.file(u"copy.sql"_s);
    rt::SqlDumpWriter(fixedOptions()).write(db, out);
    EXPECT_FALSE(QFile::exists(out + u".sha256"_s));

    test::writeFile(out + u".sha256"_s, "an old checksum\n");
    rt::SqlDumpWriter::Options o = fixedOptions();
    o.checksumFile = true;
    rt::SqlDumpWriter(o).write(db, out);
    const QByteArray script = dumptest::readFile(out);
    EXPECT_TRUE(script.endsWith(dumptest::expectedSampleBody()));
    EXPECT_EQ(dumptest::readFile(out + u".sha256"_s),
              QCryptographicHash::hash(script, QCryptographicHash::Sha256).toHex() + "  copy.sql\n");
    EXPECT_EQ(strayFiles(work.path(), {u"talvendata.sdb"_s, u"copy.sql"_s, u"copy.sql.sha256"_s}),
              QStringList());
}

// The file a descriptor writes to.
QString fileOf(int fd)
{
    return QFileInfo(u"/proc/self/fd/%1"_s.arg(fd)).symLinkTarget();
}

// A full disk fails the script at once, after a part of it, or while its
// checksum file is written: the error says so in Russian, and the old script
// and its checksum file stay as they were.
TEST_F(SqlDumpWriterTest, AFullDiskKeepsTheExistingFiles)
{
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0) << "no /dev/full";
    const QString out = work.file(u"copy.sql"_s);
    const QByteArray good = "-- the good copy of yesterday\r\n"_ba;
    const QByteArray goodSum = "0123  copy.sql\n"_ba;
    struct {
        const char* name;
        std::function<bool(int fd, int call)> fails;
    } cases[] = {
        {"at once", [](int, int call) { return call == 1; }},
        {"after a part", [](int, int call) { return call == 3; }},
        {"in the checksum file", [](int fd, int) { return fileOf(fd).contains(u".sha256."_s); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(out, good);
        test::writeFile(out + u".sha256"_s, goodSum);
        rt::SqlDumpWriter::Options o = fixedOptions();
        o.checksumFile = true;
        o.writeFunction = [&c, full, calls = 0](int fd, const void* p, std::size_t n) mutable {
            // Short writes, then the kernel's own answer of a full device.
            return c.fails(fd, ++calls) ? ::write(full, p, n) : ::write(fd, p, std::min<std::size_t>(n, 10));
        };
        try {
            rt::SqlDumpWriter(o).write(db, out);
            ADD_FAILURE() << "no error";
        } catch (const rt::IoError& e) {
            EXPECT_TRUE(e.message().startsWith(u"Не удается записать файл "_s)) << e.what();
            EXPECT_TRUE(e.message().endsWith(u": на диске не хватает места"_s)) << e.what();
        }
        EXPECT_EQ(dumptest::readFile(out), good);
        EXPECT_EQ(dumptest::readFile(out + u".sha256"_s), goodSum);
        EXPECT_EQ(strayFiles(work.path(), {u"talvendata.sdb"_s, u"copy.sql"_s, u"copy.sql.sha256"_s}),
                  QStringList());
    }
    ::close(full);
}

// The copy is complete once it is renamed into place: a folder that cannot be
// synced at all (EINVAL) is no failure, any other error of the folder is.
TEST_F(SqlDumpWriterTest, AFolderWithoutSyncStillGivesACompleteCopy)
{
    const QString out = work.file(u"copy.sql"_s);
    for (const int folderError : {EINVAL, EIO}) {
        SCOPED_TRACE(folderError);
        QFile::remove(out);
        rt::SqlDumpWriter::Options o = fixedOptions();
        o.syncFunction = [folderError](int fd) {
            struct stat st {};
            if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
                errno = folderError;
                return -1;
            }
            return ::fsync(fd);
        };
        bool failed = false;
        try {
            rt::SqlDumpWriter(o).write(db, out);
        } catch (const rt::IoError& e) {
            failed = true;
            EXPECT_TRUE(e.message().contains(u"copy.sql"_s)) << e.what();
        }
        EXPECT_EQ(failed, folderError != EINVAL);
        EXPECT_TRUE(dumptest::readFile(out).endsWith(dumptest::expectedSampleBody()));
    }
}

TEST_F(SqlDumpWriterTest, ShortWritesAreContinued)
{
    const QString out = work.file(u"copy.sql"_s);
    rt::SqlDumpWriter::Options o = fixedOptions();
    o.writeFunction = [](int fd, const void* p, std::size_t n) {
        return ::write(fd, p, std::min<std::size_t>(n, 7));
    };
    rt::SqlDumpWriter(o).write(db, out);
    EXPECT_TRUE(dumptest::readFile(out).endsWith(dumptest::expectedSampleBody()));
}

TEST_F(SqlDumpWriterTest, AnUnwritableTargetRaisesAnIoError)
{
    test::writeFile(work.file(u"plain-file"_s), "x"_ba);
    QDir(work.path()).mkdir(u"folder"_s);
    test::writeFile(work.file(u"folder/inside"_s), "keep"_ba);
    // A folder that is a file; a target that is a folder.
    for (const QString& target : {work.file(u"plain-file/copy.sql"_s), work.file(u"folder"_s)}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_THROW(rt::SqlDumpWriter(fixedOptions()).write(db, target), rt::IoError);
    }
    EXPECT_EQ(dumptest::readFile(work.file(u"plain-file"_s)), "x"_ba);
    EXPECT_EQ(dumptest::readFile(work.file(u"folder/inside"_s)), "keep"_ba);
    EXPECT_EQ(strayFiles(work.path(), {u"talvendata.sdb"_s, u"plain-file"_s}), QStringList());
}

int denyTable(void* table, int action, const char* a, const char*, const char*, const char*)
{
    return action == SQLITE_READ && a && qstrcmp(a, static_cast<const char*>(table)) == 0 ? SQLITE_DENY
                                                                                          : SQLITE_OK;
}

TEST_F(SqlDumpWriterTest, AFailingQueryKeepsTheExistingFile)
{
    const QString out = work.file(u"copy.sql"_s);
    test::writeFile(out, "good"_ba);
    // The last table in name order cannot be read: everything before it was written.
    sqlite3_set_authorizer(db.handle(), denyTable, const_cast<char*>("sqlite_sequence"));
    try {
        rt::SqlDumpWriter(fixedOptions()).write(db, out);
        ADD_FAILURE() << "no error";
    } catch (const rt::DbError& e) {
        EXPECT_TRUE(e.message().contains(u"prohibited"_s)) << e.what();
    }
    sqlite3_set_authorizer(db.handle(), nullptr, nullptr);
    EXPECT_EQ(dumptest::readFile(out), "good"_ba);
    EXPECT_EQ(strayFiles(work.path(), {u"talvendata.sdb"_s, u"copy.sql"_s}), QStringList());
}

TEST_F(SqlDumpWriterTest, LeavesACallersTransactionOpen)
{
    db.exec(u"BEGIN"_s);
    db.exec(u"INSERT INTO \"order\" VALUES (2)"_s);
    rt::SqlDumpWriter(fixedOptions()).write(db, work.file(u"copy.sql"_s));
    EXPECT_FALSE(sqlite3_get_autocommit(db.handle()));
    EXPECT_TRUE(dumptest::readFile(work.file(u"copy.sql"_s)).contains("INSERT INTO \"order\" VALUES (2);"));
    db.exec(u"ROLLBACK"_s);
}

} // namespace
