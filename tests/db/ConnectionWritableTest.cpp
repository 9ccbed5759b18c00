// Whether a connection can write: the read-only flag, a file and a folder the
// user may not write.
#include "runtime/sqlite/Sqlite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs body as a user without privileges and returns its result (0 to 99):
// in a child process that gives up root when the tests run as root (file
// modes do not stop root), directly otherwise.
int asUnprivilegedUser(const std::function<int()>& body)
{
    if (::geteuid() != 0)
        return body();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return 101;
    return WEXITSTATUS(status);
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ConnectionWritable, TellsAFileOrFolderThatCannotBeWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    struct Case {
        const char* name;
        mode_t folder;
        mode_t file;
        bool writable;
    };
    const Case cases[] = {
        {"writable", 0777, 0666, true},
        {"a read-only file", 0777, 0444, false},
        {"a folder that takes no journal", 0555, 0666, false},
    };
    QStringList paths;
    for (const Case& c : cases) {
        const QString folder = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString path = folder + u"/talvendata.sdb"_s;
        {
            rt::Connection db;
            db.open(path, rt::Connection::Options{.create = true});
            db.exec(u"CREATE TABLE t(x); INSERT INTO t VALUES (1); PRAGMA user_version = 7"_s);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.file), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folder), 0);
        paths << path;
    }
    const QByteArray before = contents(paths[0]);

    // One bit per case: set when the connection says it can write.
    const int found = asUnprivilegedUser([&] {
        int bits = 0;
        for (int i = 0; i < paths.size(); ++i) {
            rt::Connection db;
            db.open(paths[i], rt::Connection::Options{});
            if (db.isWritable())
                bits |= 1 << i;
        }
        return bits;
    });
    ASSERT_LT(found, 100) << "the check could not run as an unprivileged user";
    for (int i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(bool(found & (1 << i)), cases[i].writable);
    }
    // Finding out wrote nothing and left no journal.
    EXPECT_EQ(contents(paths[0]), before);
    EXPECT_FALSE(QFile::exists(paths[0] + u"-journal"_s));
    for (const Case& c : cases)
        ::chmod(QFile::encodeName(dir.filePath(QString::fromLatin1(c.name))).constData(), 0755);
}

// Opened with the read-only flag: no write, for root too. A transaction of the
// connection's own, or another program writing just now, does not make a
// writable database read-only.
TEST(ConnectionWritable, TheReadOnlyFlagHoldsForEveryUser)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"talvendata.sdb"_s);
    rt::Connection db;
    db.open(path, rt::Connection::Options{.create = true});
    db.exec(u"CREATE TABLE t(x)"_s);
    EXPECT_TRUE(db.isWritable());
    db.exec(u"BEGIN"_s);
    EXPECT_TRUE(db.isWritable());
    db.exec(u"INSERT INTO t VALUES (1); COMMIT"_s);

    rt::Connection other;
    other.open(path, rt::Connection::Options{});
    other.exec(u"BEGIN IMMEDIATE; INSERT INTO t VALUES (2)"_s);
    EXPECT_TRUE(db.isWritable());
    other.exec(u"ROLLBACK"_s);

    rt::Connection reader;
    reader.open(path, rt::Connection::Options{.readOnly = true});
    EXPECT_FALSE(reader.isWritable());
    rt::Connection closed;
    EXPECT_FALSE(closed.isWritable());
}

} // namespace
