#include "DataModuleFixture.h"

#include <QFile>
#include <QFileInfo>

namespace {

struct BadDatabase {
    const char* name;
    QByteArray contents; // written as talvendata.sdb; null: no file at all
    bool exists;
};

class StartUpFailure : public ::testing::TestWithParam<BadDatabase> {};

TEST_P(StartUpFailure, SetsConnectFailedAndLeavesTheFileAlone)
{
    TDBModData::ConnectFailedDelayMs = 0;
    test::ScopedWorkDir work;
    const QString path = work.file(u"talvendata.sdb"_s);
    const BadDatabase& p = GetParam();
    if (p.exists)
        test::writeFile(path, p.contents);

    {
        TDBModData mod;
        EXPECT_TRUE(mod.ConnectFailed);
        EXPECT_FALSE(mod.myServer.isOpen());
    }

    EXPECT_EQ(QFile::exists(path), p.exists) << "a missing database must not be created";
    if (p.exists) {
        EXPECT_EQ(test::readFile(path), p.contents);
    }
}

QByteArray emptyDatabaseBytes()
{
    test::ScopedWorkDir tmp;
    {
        rt::Connection db;
        rt::Connection::Options o;
        o.create = true;
        db.open(tmp.file(u"x.sdb"_s), o);
        db.exec(u"CREATE TABLE other (a)"_s);
    }
    return test::readFile(tmp.file(u"x.sdb"_s));
}

QByteArray truncatedRegisterBytes()
{
    test::ScopedWorkDir tmp;
    test::createRegister(tmp.file(u"x.sdb"_s));
    const QByteArray whole = test::readFile(tmp.file(u"x.sdb"_s));
    return whole.left(whole.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartUpFailure,
    ::testing::Values(BadDatabase{"missing", {}, false}, BadDatabase{"zero_bytes", QByteArray(), true},
                      BadDatabase{"not_a_database", QByteArray(4096, 'x'), true},
                      BadDatabase{"text_file", "SQLite format 3 is what this is not\n", true},
                      BadDatabase{"without_tables", emptyDatabaseBytes(), true},
                      BadDatabase{"truncated", truncatedRegisterBytes(), true}),
    [](const auto& info) { return std::string(info.param.name); });

class SettingsStart : public DataModuleTest {};

TEST_P(SettingsStart, DefaultProfileFromTheSettingsFile)
{
    struct Case {
        QByteArray ini; // null: no file
        int expected;
    };
    const Case cases[] = {
        {QByteArray(), 2},
        {"[COMMON]\r\nprofile=5\r\n", 5},
        {"[common]\r\nPROFILE = 4\r\n", 4},
        {"[COMMON]\r\nprofile=abc\r\n", 2},
        {"[OTHER]\r\nprofile=5\r\n", 2},
    };
    for (const Case& c : cases) {
        QFile::remove(work.file(u"talven.ini"_s));
        if (!c.ini.isNull())
            test::writeFile(work.file(u"talven.ini"_s), reg->iniLines() + c.ini);
        else if (onServer())
            test::writeFile(work.file(u"talven.ini"_s), reg->iniLines());
        TDBModData& m = start();
        EXPECT_EQ(m.DefaultProfile, c.expected) << c.ini.constData();
        m.myOrgs->open();
        m.NewOrganisation(0, 0, QString());
        EXPECT_EQ(rt::asInt(m.myOrgs->value(u"profile"_s)), c.expected);
        EXPECT_EQ(rt::asInt(m.myOrgs->value(u"doctypes"_s)), 3);
        EXPECT_EQ(m.myOrgs->state(), rt::DatasetState::Insert);
        mod.reset();
    }
}

// The file of the register is the one in the working directory.
TEST_F(SettingsStart, FilesAreLookedUpInTheCurrentDirectory)
{
    test::writeFile(work.file(u"talven.ini"_s), "[COMMON]\r\nprofile=3\r\n");
    TDBModData& m = start();
    EXPECT_EQ(m.DefaultProfile, 3);
    EXPECT_EQ(QFileInfo(m.myServer.path()).canonicalFilePath(),
              QFileInfo(work.file(u"talvendata.sdb"_s)).canonicalFilePath());
}

TEST_P(SettingsStart, AllDatasetsStartClosed)
{
    TDBModData& m = start();
    for (rt::Dataset* ds :
         {m.myOrgs, m.myDocs, m.myVisors, m.myBranch, m.myNames, m.myChecks, m.myLosses, m.mySeminars})
        EXPECT_FALSE(ds->isOpen()) << ds->sql().toStdString();
}

} // namespace

TALVEN_ON_BOTH_ENGINES(SettingsStart);
