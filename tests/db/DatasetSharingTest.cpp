// Two programs on one database file: each has its own connection and its own
// dataset. A post stores only the columns it changed and only where they
// still hold what it read; a delete only where the row is still there.
#include "DbFixture.h"

#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

class DatasetSharingTest : public dbtest::DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        db.exec(u"INSERT INTO orgs (name, code, num, note) VALUES ('Архив', 'A-1', 1, NULL)"_s);
        rt::Connection::Options o;
        o.busyTimeoutMs = 125;
        other.openNamed(path(), o);
        mine = orgs();
        theirs = std::make_unique<rt::Dataset>(other, u"SELECT * FROM orgs"_s);
        mine->open();
        theirs->open();
    }

    QVariant storedValue(const QString& column)
    {
        return scalar(u"SELECT "_s + column + u" FROM orgs WHERE id = 1"_s);
    }

    rt::Connection other;
    std::unique_ptr<rt::Dataset> mine;
    std::unique_ptr<rt::Dataset> theirs;
};

struct EditCase {
    const char* what;
    const char* theirColumn;
    const char* theirValue; // nullptr: NULL
    const char* myColumn;
    const char* myValue;
    bool conflict;
    const char* expectName; // stored name after both
    const char* expectCode;
};

class EditRace : public DatasetSharingTest {
protected:
    const EditCase& tableCase() const { return row<EditCase>(); }
};

TEST_P(EditRace, SecondPostStoresOnlyWhatStillHoldsTheValuesItRead)
{
    const EditCase& c = tableCase();
    const auto text = [](const char* v) { return v ? QVariant(QString::fromUtf8(v)) : QVariant(); };
    theirs->setValue(QString::fromLatin1(c.theirColumn), text(c.theirValue));
    theirs->post();
    mine->setValue(QString::fromLatin1(c.myColumn), text(c.myValue));
    if (!c.conflict) {
        mine->post();
    } else {
        try {
            mine->post();
            FAIL() << "no conflict raised";
        } catch (const rt::RowConflictError& e) {
            EXPECT_FALSE(e.deleted());
            EXPECT_EQ(e.dataset(), mine.get());
            ASSERT_EQ(e.fields().size(), 1);
            EXPECT_EQ(e.fields()[0].column, QString::fromLatin1(c.myColumn));
            EXPECT_EQ(e.fields()[0].stored, text(c.theirValue));
            EXPECT_EQ(e.fields()[0].mine, text(c.myValue));
        }
        EXPECT_EQ(mine->state(), rt::DatasetState::Edit) << "the row stays pending";
    }
    EXPECT_EQ(storedValue(u"name"_s), text(c.expectName));
    EXPECT_EQ(storedValue(u"code"_s), text(c.expectCode));
}

const std::vector<EditCase> editRaceCases{
    EditCase{"SameField", "name", "Их", "name", "Мой", true, "Их", "A-1"},
    EditCase{"DifferentFields", "code", "B-2", "name", "Мой", false, "Мой", "B-2"},
    EditCase{"SameFieldSameValue", "name", "Общий", "name", "Общий", false, "Общий", "A-1"},
    EditCase{"EmptiedByThem", "name", nullptr, "name", "Мой", true, nullptr, "A-1"}};
TALVEN_TABLE_ON_BOTH_ENGINES(EditRace, editRaceCases, [](const EditCase& c) { return c.what; });

TEST_P(DatasetSharingTest, KeepMineStoresOverTheirsAndTakeStoredKeepsMyOtherChanges)
{
    theirs->setValue(u"name"_s, u"Их"_s);
    theirs->post();

    mine->setValue(u"name"_s, u"Мой"_s);
    mine->setValue(u"code"_s, u"M-1"_s);
    try {
        mine->post();
        FAIL() << "no conflict raised";
    } catch (const rt::RowConflictError& e) {
        mine->takeStored(e);
    }
    EXPECT_EQ(mine->value(u"name"_s), QVariant(u"Их"_s));
    EXPECT_TRUE(mine->isModified());
    mine->post();
    EXPECT_EQ(storedValue(u"name"_s), QVariant(u"Их"_s));
    EXPECT_EQ(storedValue(u"code"_s), QVariant(u"M-1"_s));

    theirs->refresh();
    theirs->setValue(u"name"_s, u"Снова их"_s);
    theirs->post();
    mine->setValue(u"name"_s, u"Мой"_s);
    try {
        mine->post();
        FAIL() << "no conflict raised";
    } catch (const rt::RowConflictError& e) {
        mine->keepMine(e);
    }
    mine->post();
    EXPECT_EQ(storedValue(u"name"_s), QVariant(u"Мой"_s));
}

TEST_P(DatasetSharingTest, EditOfARowDeletedMeanwhileCanBeSavedAsNew)
{
    theirs->deleteRecord();
    mine->setValue(u"name"_s, u"Мой"_s);
    try {
        mine->post();
        FAIL() << "no conflict raised";
    } catch (const rt::RowConflictError& e) {
        EXPECT_TRUE(e.deleted());
        EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM orgs"_s).toLongLong(), 0) << "nothing stored";
        mine->saveAsNew();
    }
    mine->post();
    EXPECT_EQ(storedValue(u"name"_s), QVariant(u"Мой"_s)) << "stored again under its key";
    EXPECT_EQ(storedValue(u"code"_s), QVariant(u"A-1"_s));
}

TEST_P(DatasetSharingTest, DeleteWinsOverAnEditAndADeletedRowIsSaidSo)
{
    theirs->setValue(u"name"_s, u"Их"_s);
    theirs->post();
    mine->deleteRecord();
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM orgs"_s).toLongLong(), 0);

    EXPECT_THROW(theirs->deleteRecord(), rt::RowConflictError);
}

TEST_P(DatasetSharingTest, ReadingTheCurrentRowAgainShowsTheStoredValues)
{
    theirs->setValue(u"name"_s, u"Их"_s);
    theirs->post();
    EXPECT_EQ(mine->value(u"name"_s), QVariant(u"Архив"_s));
    EXPECT_TRUE(mine->rereadCurrentRow());
    EXPECT_EQ(mine->value(u"name"_s), QVariant(u"Их"_s));
    theirs->deleteRecord();
    EXPECT_FALSE(mine->rereadCurrentRow());
}

TEST_P(DatasetSharingTest, TheChangeCounterMovesOnlyForAnotherProgramsCommit)
{
    const qlonglong before = db.changeCounter();
    mine->setValue(u"name"_s, u"Мой"_s);
    mine->post();
    // A file's counter stays for the connection's own commit; a server's
    // moves with every commit.
    if (!onServer()) {
        EXPECT_EQ(db.changeCounter(), before) << "its own commit";
    }
    theirs->setValue(u"code"_s, u"B-2"_s);
    theirs->post();
    EXPECT_NE(db.changeCounter(), before);
}

// Past the quiet wait a statement goes on waiting for the lock, telling the
// notifier once, and gets through when the other program lets go in time.
TEST_F(DatasetSharingTest, AStatementWaitsPastTheQuietWaitForALockReleasedInTime)
{
    rt::Connection waiting;
    rt::Connection::Options o;
    o.busyTimeoutMs = 20;
    o.busyRetryMs = 10000;
    waiting.open(path(), o);
    int told = 0;
    rt::Connection::setBusyNotifier([&] { ++told; });

    other.exec(u"BEGIN EXCLUSIVE"_s);
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.exec(u"COMMIT"_s);
    });
    waiting.exec(u"UPDATE orgs SET name = 'Дождался' WHERE id = 1"_s);
    release.join();
    rt::Connection::setBusyNotifier({});
    EXPECT_EQ(told, 1);
    EXPECT_EQ(storedValue(u"name"_s), QVariant(u"Дождался"_s));

    // Without a longer wait the lock fails the statement at the quiet wait.
    rt::Connection quick;
    o.busyRetryMs = 0;
    quick.open(path(), o);
    other.exec(u"BEGIN EXCLUSIVE"_s);
    try {
        quick.exec(u"UPDATE orgs SET name = 'Нет' WHERE id = 1"_s);
        ADD_FAILURE() << "the lock was not met";
    } catch (const rt::DbError& e) {
        EXPECT_TRUE(rt::isBusyError(e.code())) << e.code();
    }
    other.exec(u"COMMIT"_s);
}

} // namespace

TALVEN_ON_BOTH_ENGINES(DatasetSharingTest);
