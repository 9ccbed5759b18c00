// Two programs numbering at the same moment: each appends to the same
// sub-branch (and adds sub-branches to the same branch); every number and
// every code is given out once.
#include "data/Schema.h"
#include "runtime/sqlite/Sqlite.h"
#include "support/TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

struct RaceCase {
    const char* what;
    const char* mode;
    int each;
    const char* distinctSql; // COUNT(*), then the distinct counts that must equal it
};

void PrintTo(const RaceCase& c, std::ostream* os)
{
    *os << c.what;
}

class NumberingRace : public ::testing::TestWithParam<RaceCase> {};

TEST_P(NumberingRace, TwoProgramsGiveOutEveryNumberOnce)
{
    const RaceCase& c = GetParam();
    test::ScopedWorkDir work;
    test::createRegister(work.file(u"talvendata.sdb"_s), [](rt::Connection& db) {
        db.exec(u"INSERT INTO branches (id, title, code, parent_id) VALUES (1, 'Промышленность', 1, 0), "
                u"(2, 'Машиностроение', 1, 1)"_s);
    });
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QString::fromUtf8(SHARING_APPEND),
                 {work.file(QString()), QString::fromLatin1(c.mode), QString::number(c.each)});
        ASSERT_TRUE(p->waitForStarted());
        programs.push_back(std::move(p));
    }
    for (auto& p : programs) {
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    rt::Connection db;
    db.open(work.file(u"talvendata.sdb"_s), rt::Connection::Options{});
    rt::Statement st(db, QString::fromLatin1(c.distinctSql));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.int64(0), 2 * c.each);
    for (int i = 1; i < st.columnCount(); ++i)
        EXPECT_EQ(st.int64(i), 2 * c.each) << st.columnName(i).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberingRace,
    ::testing::Values(RaceCase{"Organisations", "orgs", 1000,
                               "SELECT COUNT(*), COUNT(DISTINCT num), COUNT(DISTINCT code), "
                               "SUM(code = '01.01-' || num) FROM organisations WHERE subbranch = 2"},
                      RaceCase{"SubBranches", "branches", 100,
                               "SELECT COUNT(*), COUNT(DISTINCT code) FROM branches WHERE parent_id = 1 "
                               "AND id <> 2"}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
