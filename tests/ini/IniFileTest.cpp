#include "runtime/ini/IniFile.h"
#include "runtime/core/Error.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QString file(const QString& name = u"talven.ini"_s) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// Expects the write to fail with the agreed message and the file to keep its bytes.
void expectWriteFails(rt::IniFile& ini, const QString& path, const QByteArray& before)
{
    try {
        ini.writeInteger(u"COMMON"_s, u"profile"_s, 5);
        ADD_FAILURE() << "the write reported success";
    } catch (const rt::IoError& e) {
        EXPECT_EQ(e.message(), u"Unable to write to "_s + path);
    }
    if (before.isNull())
        EXPECT_FALSE(QFile::exists(path));
    else
        EXPECT_EQ(test::readFile(path), before);
}

QStringList leftovers(const QString& dirPath)
{
    return QDir(dirPath).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST_F(IniFileTest, ReadsIntegersWithDefaults)
{
    struct Case {
        const char* name;
        QByteArray content; // null: no file
        const char* section;
        const char* key;
        int expected;
    };
    const Case cases[] = {
        {"missing file", QByteArray(), "COMMON", "profile", 2},
        {"empty file", "", "COMMON", "profile", 2},
        {"plain", "[COMMON]\r\nprofile=5\r\n", "COMMON", "profile", 5},
        {"missing section", "[OTHER]\r\nprofile=5\r\n", "COMMON", "profile", 2},
        {"missing key", "[COMMON]\r\nother=5\r\n", "COMMON", "profile", 2},
        {"key of another section", "[COMMON]\r\n[OTHER]\r\nprofile=5\r\n", "COMMON", "profile", 2},
        {"not an integer", "[COMMON]\r\nprofile=abc\r\n", "COMMON", "profile", 2},
        {"trailing junk", "[COMMON]\r\nprofile=5abc\r\n", "COMMON", "profile", 2},
        {"hex is not decimal", "[COMMON]\r\nprofile=0x10\r\n", "COMMON", "profile", 2},
        {"empty value", "[COMMON]\r\nprofile=\r\n", "COMMON", "profile", 2},
        {"sign only", "[COMMON]\r\nprofile=-\r\n", "COMMON", "profile", 2},
        {"overflow", "[COMMON]\r\nprofile=99999999999\r\n", "COMMON", "profile", 2},
        {"blanks around", "  [ COMMON ]  \r\n\t profile \t=  4  \r\n", "COMMON", "profile", 4},
        {"case of names", "[common]\r\nPROFILE=3\r\n", "Common", "Profile", 3},
        {"negative", "[COMMON]\r\nprofile=-7\r\n", "COMMON", "profile", -7},
        {"plus sign", "[COMMON]\r\nprofile=+7\r\n", "COMMON", "profile", 7},
        {"LF endings, no final newline", "[COMMON]\nprofile=5", "COMMON", "profile", 5},
        {"comment is not a key", "[COMMON]\r\n;profile=5\r\n", "COMMON", "profile", 2},
        {"first key wins", "[COMMON]\r\nprofile=3\r\nprofile=4\r\n", "COMMON", "profile", 3},
        {"first section wins", "[COMMON]\r\nx=1\r\n[COMMON]\r\nprofile=4\r\n", "COMMON", "profile", 2},
        {"UTF-8 BOM", "\xEF\xBB\xBF[COMMON]\r\nprofile=5\r\n", "COMMON", "profile", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file();
        QFile::remove(path);
        if (!c.content.isNull())
            test::writeFile(path, c.content);
        const rt::IniFile ini(path);
        EXPECT_EQ(ini.readInteger(QString::fromUtf8(c.section), QString::fromUtf8(c.key), 2), c.expected);
    }
}

TEST_F(IniFileTest, ReadsStrings)
{
    const QString path = file();
    test::writeFile(path, "[A]\r\nplain =  some text  \r\nquoted=\" padded \"\r\nutf=Архив\r\n");
    const rt::IniFile ini(path);
    EXPECT_EQ(ini.readString(u"a"_s, u"PLAIN"_s, u"d"_s), u"some text"_s);
    EXPECT_EQ(ini.readString(u"A"_s, u"quoted"_s, u"d"_s), u" padded "_s);
    EXPECT_EQ(ini.readString(u"A"_s, u"utf"_s, u"d"_s), u"Архив"_s);
    EXPECT_EQ(ini.readString(u"A"_s, u"none"_s, u"d"_s), u"d"_s);

    // Not valid UTF-8: the file is read as Windows-1251.
    test::writeFile(path, "[A]\r\nname=\xC0\xF0\xF5\xE8\xE2\r\n");
    EXPECT_EQ(ini.readString(u"A"_s, u"name"_s, u"d"_s), u"Архив"_s);
}

TEST_F(IniFileTest, WritesChangeOnlyTheirLine)
{
    struct Case {
        const char* name;
        QByteArray before; // null: no file
        const char* section;
        const char* key;
        QByteArray after;
    };
    const QByteArray other = "; settings\r\n[OTHER]\r\nx = 1\r\n\r\n";
    const Case cases[] = {
        {"replace a key", other + "[COMMON]\r\n  Profile = 2 ; old\r\nnext=1\r\n", "COMMON", "profile",
         other + "[COMMON]\r\nprofile=5\r\nnext=1\r\n"},
        {"replace, LF endings kept", "[a]\nprofile=1\n[b]\nprofile=1\n", "B", "PROFILE",
         "[a]\nprofile=1\n[b]\nPROFILE=5\n"},
        {"replace the last line without newline", "[COMMON]\r\nprofile=1", "COMMON", "profile",
         "[COMMON]\r\nprofile=5"},
        {"add a key after the section's last line", "[COMMON]\r\na=1\r\n\r\n[OTHER]\r\nb=2\r\n", "COMMON",
         "profile", "[COMMON]\r\na=1\r\nprofile=5\r\n\r\n[OTHER]\r\nb=2\r\n"},
        {"add a key to the last section without newline", "[COMMON]\na=1", "COMMON", "profile",
         "[COMMON]\na=1\nprofile=5\n"},
        {"add a section", other, "COMMON", "profile", other + "[COMMON]\r\nprofile=5\r\n"},
        {"add a section after a line without newline", "[OTHER]\nx=1", "COMMON", "profile",
         "[OTHER]\nx=1\n[COMMON]\nprofile=5\n"},
        {"create the file", QByteArray(), "COMMON", "profile", "[COMMON]\r\nprofile=5\r\n"},
        {"Windows-1251 text kept", "[\xC0]\r\nk=\xE2\r\n[COMMON]\r\nprofile=1\r\n", "COMMON", "profile",
         "[\xC0]\r\nk=\xE2\r\n[COMMON]\r\nprofile=5\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file();
        QFile::remove(path);
        if (!c.before.isNull())
            test::writeFile(path, c.before);
        rt::IniFile ini(path);
        ini.writeInteger(QString::fromUtf8(c.section), QString::fromUtf8(c.key), 5);
        EXPECT_EQ(test::readFile(path), c.after);
        EXPECT_EQ(ini.readInteger(QString::fromUtf8(c.section), QString::fromUtf8(c.key), 2), 5);
        EXPECT_EQ(leftovers(dir_.path()), QStringList{u"talven.ini"_s});
    }
}

TEST_F(IniFileTest, WriteStringInFileEncodingAndRejectsLineBreaks)
{
    const QString path = file();
    test::writeFile(path, "[A]\r\nold=\xE2\r\n"); // Windows-1251
    rt::IniFile ini(path);
    ini.writeString(u"A"_s, u"name"_s, u"Архив"_s);
    EXPECT_EQ(test::readFile(path), QByteArray("[A]\r\nold=\xE2\r\nname=\xC0\xF0\xF5\xE8\xE2\r\n"));
    EXPECT_EQ(ini.readString(u"A"_s, u"name"_s, {}), u"Архив"_s);

    const QByteArray before = test::readFile(path);
    EXPECT_THROW(ini.writeString(u"A"_s, u"name"_s, u"x\r\n[EVIL]"_s), rt::Error);
    EXPECT_THROW(ini.writeString(u"A"_s, u"k=v"_s, u"x"_s), rt::Error);
    EXPECT_THROW(ini.writeString(u"A]"_s, u"k"_s, u"x"_s), rt::Error);
    EXPECT_THROW(ini.writeString(u"A"_s, u"k"_s, u"😀"_s), rt::Error); // no Windows-1251 form
    EXPECT_EQ(test::readFile(path), before);
}

TEST_F(IniFileTest, KeepsPermissionsAndFollowsSymlink)
{
    const QString real = file(u"real.ini"_s);
    const QString link = file(u"talven.ini"_s);
    test::writeFile(real, "[COMMON]\nprofile=1\n");
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(QFile::link(real, link));
    rt::IniFile ini(link);
    ini.writeInteger(u"COMMON"_s, u"profile"_s, 5);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(test::readFile(real), QByteArray("[COMMON]\nprofile=5\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(IniFileTest, ShortWritesAreCompleted)
{
    const QString path = file();
    test::writeFile(path, "; comment\r\n[COMMON]\r\nprofile=1\r\n");
    rt::IniFile ini(path);
    int calls = 0;
    ini.setWriteFunction([&calls](int fd, const void* data, std::size_t size) -> ssize_t {
        ++calls;
        if (calls % 2 == 0) { // an interrupted call now and then
            errno = EINTR;
            return -1;
        }
        return ::write(fd, data, std::min<std::size_t>(size, 3));
    });
    ini.writeInteger(u"COMMON"_s, u"profile"_s, 5);
    EXPECT_EQ(test::readFile(path), QByteArray("; comment\r\n[COMMON]\r\nprofile=5\r\n"));
    EXPECT_GT(calls, 10);
}

TEST_F(IniFileTest, FailedWriteLeavesOldFile)
{
    const QByteArray before = "; keep me\r\n[COMMON]\r\nprofile=1\r\n";
    struct Case {
        const char* name;
        rt::IniFile::WriteFunction write;
    };
    const Case cases[] = {
        {"disk full",
         [](int, const void*, std::size_t) -> ssize_t {
             errno = ENOSPC;
             return -1;
         }},
        {"full after a part",
         [calls = 0](int fd, const void* data, std::size_t size) mutable -> ssize_t {
             if (++calls > 2) {
                 errno = ENOSPC;
                 return -1;
             }
             return ::write(fd, data, std::min<std::size_t>(size, 4));
         }},
        {"write makes no progress", [](int, const void*, std::size_t) -> ssize_t { return 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file();
        test::writeFile(path, before);
        rt::IniFile ini(path);
        ini.setWriteFunction(c.write);
        expectWriteFails(ini, path, before);
        EXPECT_EQ(leftovers(dir_.path()), QStringList{u"talven.ini"_s}); // no temporary file left
    }
}

TEST_F(IniFileTest, UnwritablePlaceRaises)
{
    // No such folder.
    const QString missing = file(u"no-such-dir/talven.ini"_s);
    rt::IniFile inMissing(missing);
    expectWriteFails(inMissing, missing, QByteArray());

    // The folder is a file.
    test::writeFile(file(u"plain"_s), "x");
    const QString underFile = file(u"plain/talven.ini"_s);
    rt::IniFile inFile(underFile);
    expectWriteFails(inFile, underFile, QByteArray());

    // The target is a folder: it is neither read nor replaced.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(u"talven.ini"_s));
    rt::IniFile onDir(file());
    EXPECT_EQ(onDir.readInteger(u"COMMON"_s, u"profile"_s, 2), 2);
    EXPECT_THROW(onDir.writeInteger(u"COMMON"_s, u"profile"_s, 5), rt::IoError);
    EXPECT_TRUE(QFileInfo(file()).isDir());
}
