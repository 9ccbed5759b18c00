// A register left by a crash in the middle of a commit: the header of the
// larger file is written, the file has not grown yet, and the hot journal
// lies beside it. The next start lets SQLite roll the journal back and finds
// every row acknowledged before the crash.
#include "DataModuleFixture.h"

#include <QFile>

#include <sqlite3.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The crash: a write hook of SQLite's unix file layer that kills the process
// right after the first write of the database file's header (page 1 comes
// first when a commit writes its pages, before the pages past the old end).
struct CrashHook {
    static inline ino_t target = 0;
    static inline sqlite3_syscall_ptr realWrite = nullptr;
    static inline sqlite3_syscall_ptr realPwrite = nullptr;
    static inline sqlite3_syscall_ptr realPwrite64 = nullptr;

    static bool isHeaderOfTarget(int fd, off_t offset)
    {
        struct stat st {};
        return offset == 0 && ::fstat(fd, &st) == 0 && st.st_ino == target;
    }
    static ssize_t write(int fd, const void* p, size_t n)
    {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        const ssize_t r = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(realWrite)(fd, p, n);
        if (isHeaderOfTarget(fd, at))
            ::raise(SIGKILL);
        return r;
    }
    static ssize_t pwrite(int fd, const void* p, size_t n, off_t at)
    {
        const ssize_t r =
            reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(realPwrite)(fd, p, n, at);
        if (isHeaderOfTarget(fd, at))
            ::raise(SIGKILL);
        return r;
    }
    static ssize_t pwrite64(int fd, const void* p, size_t n, off64_t at)
    {
        const ssize_t r =
            reinterpret_cast<ssize_t (*)(int, const void*, size_t, off64_t)>(realPwrite64)(fd, p, n, at);
        if (isHeaderOfTarget(fd, off_t(at)))
            ::raise(SIGKILL);
        return r;
    }

    // Arms the hook for the database file at path (in this process only).
    static void arm(const QString& path)
    {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        target = st.st_ino;
        sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
        ASSERT_NE(vfs, nullptr);
        realWrite = vfs->xGetSystemCall(vfs, "write");
        realPwrite = vfs->xGetSystemCall(vfs, "pwrite");
        realPwrite64 = vfs->xGetSystemCall(vfs, "pwrite64");
        vfs->xSetSystemCall(vfs, "write", reinterpret_cast<sqlite3_syscall_ptr>(&CrashHook::write));
        if (realPwrite)
            vfs->xSetSystemCall(vfs, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&CrashHook::pwrite));
        if (realPwrite64)
            vfs->xSetSystemCall(vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&CrashHook::pwrite64));
    }
};

quint32 bigEndian32(const QByteArray& b, int at)
{
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) |
           (quint32(quint8(b[at + 2])) << 8) | quint32(quint8(b[at + 3]));
}

// Inserts three organisations, each committed (acknowledged), then dies in
// the middle of committing a thousand more.
void crashMidCommit(const QString& path)
{
    rt::Connection db;
    db.open(path, rt::Connection::Options{});
    for (const char* name : {"Первая", "Вторая", "Третья"}) {
        rt::Statement st(db, u"INSERT INTO organisations (shortname) VALUES (?1)"_s);
        st.bind(1, QString::fromUtf8(name));
        st.exec();
    }
    db.exec(u"BEGIN"_s);
    rt::Statement st(db, u"INSERT INTO organisations (shortname, notes) VALUES (?1, ?2)"_s);
    for (int i = 0; i < 1000; ++i) {
        st.bind(1, u"Не подтверждённая %1"_s.arg(i)).bind(2, QString(300, u'ж'));
        st.exec();
        st.reset();
    }
    CrashHook::arm(path);
    db.exec(u"COMMIT"_s);
    std::_Exit(3); // not reached: the hook kills the process
}

TEST_F(DataModuleTest, StartAfterACrashInTheMiddleOfACommitKeepsTheAcknowledgedRows)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child is a fork of this very state
    const QString path = work.file(u"talvendata.sdb"_s);
    EXPECT_EXIT(crashMidCommit(path), ::testing::KilledBySignal(SIGKILL), "");

    // The state the crash left: a hot journal and a header naming more pages
    // than the file holds.
    ASSERT_TRUE(QFile::exists(path + u"-journal"_s));
    const QByteArray header = test::readFile(path).left(100);
    const quint32 pageSize = (quint32(quint8(header[16])) << 8) | quint32(quint8(header[17]));
    ASSERT_GT(qint64(bigEndian32(header, 28)) * pageSize, QFile(path).size());
    const QByteArray crashed = test::readFile(path);

    // Without its journal the same file is truly cut short: refused, unchanged.
    {
        test::ScopedWorkDir other;
        test::writeFile(other.file(u"talvendata.sdb"_s), crashed);
        TDBModData cut;
        EXPECT_TRUE(cut.ConnectFailed);
        EXPECT_EQ(test::readFile(other.file(u"talvendata.sdb"_s)), crashed);
    }

    TDBModData& m = start();
    ASSERT_FALSE(m.ConnectFailed);
    EXPECT_FALSE(QFile::exists(path + u"-journal"_s)) << "rolled back";
    m.myOrgs->open();
    QStringList names;
    for (int row = 0; row < m.myOrgs->recordCount(); ++row)
        names << rt::asText(m.myOrgs->value(row, m.myOrgs->columnIndex(u"shortname"_s)));
    EXPECT_EQ(names, (QStringList{u"Первая"_s, u"Вторая"_s, u"Третья"_s}));
    rt::Statement check(m.myServer, u"PRAGMA integrity_check"_s);
    ASSERT_TRUE(check.step());
    EXPECT_EQ(check.text(0), u"ok"_s);
}

} // namespace
