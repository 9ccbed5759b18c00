// Master-detail links and data sources.

#include "DbFixture.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using dbtest::DbFixture;

namespace {

// Organisations 1 "a" (docs of kinds 1, 2, 3), 2 "b" (kind 1), 3 "c" (none).
class DatasetLink : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        db.exec(u"INSERT INTO orgs (name) VALUES ('a'), ('b'), ('c')"_s);
        db.exec(
            u"INSERT INTO docs (org_id, kind, qty) VALUES (1, 1, 10), (1, 2, 20), (2, 1, 30), (1, 3, 40)"_s);
        master = orgs();
        source = std::make_unique<rt::DataSource>(master.get());
        detail = std::make_unique<rt::Dataset>(db, u"SELECT * FROM docs"_s);
        detail->setMasterSource(source.get(), u"id"_s, u"org_id"_s);
        master->open();
    }

    QStringList kinds() const { return column(*detail, u"kind"_s); }

    std::unique_ptr<rt::Dataset> master;
    std::unique_ptr<rt::DataSource> source;
    std::unique_ptr<rt::Dataset> detail;
};

TEST_P(DatasetLink, DetailHoldsTheRowsOfTheMastersCurrentRow)
{
    detail->open();
    EXPECT_EQ(kinds(), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    master->next();
    EXPECT_EQ(kinds(), QStringList{u"1"_s});
    EXPECT_EQ(detail->value(u"qty"_s).toInt(), 30);
    master->next();
    EXPECT_TRUE(detail->isEmpty());
    EXPECT_TRUE(master->locate(u"name"_s, u"a"_s));
    EXPECT_EQ(detail->recordCount(), 3);

    // The master closed: no current row, no detail rows.
    master->close();
    EXPECT_TRUE(detail->isOpen());
    EXPECT_TRUE(detail->isEmpty());
    master->open();
    EXPECT_EQ(detail->recordCount(), 3);
}

TEST_P(DatasetLink, AClosedDetailDoesNothingAndReadsTheCurrentMasterRowWhenOpened)
{
    QSignalSpy resets(detail.get(), &rt::Dataset::reset);
    master->next();
    master->next();
    master->prior();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_FALSE(detail->isOpen());
    detail->open();
    EXPECT_EQ(kinds(), QStringList{u"1"_s});
}

TEST_P(DatasetLink, ANewDetailRowTakesTheLinkValueAndANewMasterRowHasNoDetails)
{
    detail->open();
    master->moveTo(1); // "b"
    QVariant seenInHandler;
    QObject::connect(detail.get(), &rt::Dataset::newRecord, detail.get(),
                     [&] { seenInHandler = detail->value(u"org_id"_s); });
    detail->append();
    EXPECT_EQ(seenInHandler.toInt(), 2);
    EXPECT_FALSE(detail->isModified()); // the link value alone is no change
    detail->setValue(u"kind"_s, 5);
    detail->post();
    EXPECT_EQ(scalar(u"SELECT org_id FROM docs WHERE kind = 5"_s).toInt(), 2);

    master->append();
    EXPECT_TRUE(detail->isEmpty());
    master->setValue(u"name"_s, u"d"_s);
    master->post(); // the new key: the detail follows it
    const int id = master->value(u"id"_s).toInt();
    EXPECT_GT(id, 3);
    detail->append();
    EXPECT_EQ(detail->value(u"org_id"_s).toInt(), id);
}

TEST_P(DatasetLink, PendingDetailRowsArePostedOrDroppedWhenTheMasterMoves)
{
    detail->open();
    detail->setValue(u"qty"_s, 11);
    detail->last();
    EXPECT_EQ(scalar(u"SELECT qty FROM docs WHERE kind = 1 AND org_id = 1"_s).toInt(), 11);
    detail->setValue(u"qty"_s, 41);
    master->next();
    EXPECT_EQ(scalar(u"SELECT qty FROM docs WHERE kind = 3"_s).toInt(), 41);

    detail->append(); // unchanged: dropped, not stored
    master->prior();
    EXPECT_EQ(scalar(u"SELECT count(*) FROM docs"_s).toInt(), 4);
    EXPECT_EQ(detail->recordCount(), 3);

    // A detail row that cannot be stored stops the master where it is.
    test::refuseRows(db, u"no_big"_s, u"UPDATE"_s, u"docs"_s, u"NEW.qty > 1000"_s);
    detail->setValue(u"qty"_s, 5000);
    EXPECT_THROW(master->next(), rt::DbError);
    EXPECT_EQ(master->currentRow(), 0);
    EXPECT_EQ(detail->state(), rt::DatasetState::Edit);
    EXPECT_EQ(detail->value(u"qty"_s).toInt(), 5000);
    detail->cancel();
    master->next();
    EXPECT_EQ(detail->recordCount(), 1);
}

TEST_P(DatasetLink, ADisabledMasterSourceFreezesTheDetailUntilEnabledAgain)
{
    detail->open();
    QSignalSpy resets(detail.get(), &rt::Dataset::reset);
    {
        rt::DisabledSource off(*source);
        EXPECT_FALSE(source->isEnabled());
        master->first();
        while (!master->eof())
            master->next();
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(detail->recordCount(), 3); // still the rows of "a"
    }
    EXPECT_TRUE(source->isEnabled());
    EXPECT_EQ(resets.count(), 1); // re-read once, for the current row "c"
    EXPECT_TRUE(detail->isEmpty());
}

TEST_P(DatasetLink, TheDetailsFilterIsCombinedWithTheLinkInParentheses)
{
    detail->setFilter(u"kind = 1 OR kind = 3"_s); // without brackets the OR would let "b"'s row in
    detail->open();
    EXPECT_EQ(kinds(), (QStringList{u"1"_s, u"3"_s}));
    master->next();
    EXPECT_EQ(kinds(), QStringList{u"1"_s});
    EXPECT_EQ(detail->value(u"qty"_s).toInt(), 30);
}

TEST_P(DatasetLink, DataSourceSignalsItsChanges)
{
    rt::DataSource s;
    QSignalSpy datasets(&s, &rt::DataSource::datasetChanged);
    QSignalSpy enabled(&s, &rt::DataSource::enabledChanged);
    s.setDataset(master.get());
    s.setDataset(master.get());
    EXPECT_EQ(s.dataset(), master.get());
    EXPECT_EQ(datasets.count(), 1);
    s.setEnabled(true);
    EXPECT_EQ(enabled.count(), 0);
    {
        rt::DisabledSource off(s);
        rt::DisabledSource nested(s);
    }
    EXPECT_TRUE(s.isEnabled());
    ASSERT_EQ(enabled.count(), 2);
    EXPECT_FALSE(enabled.at(0).at(0).toBool());
    EXPECT_TRUE(enabled.at(1).at(0).toBool());

    // A detail follows when its source is pointed at another dataset.
    rt::Dataset other(db, u"SELECT 2 AS id"_s);
    other.open();
    detail->open();
    source->setDataset(&other);
    EXPECT_EQ(kinds(), QStringList{u"1"_s});
    master.reset(); // the old master going away leaves the detail alone
    EXPECT_EQ(detail->recordCount(), 1);
}

// A detail whose re-query fails: the operation that moved the master raises
// the engine's error once it is complete (the master on its new row, the
// move signalled), and the detail keeps the rows it held.
struct MoveCase {
    const char* name;
    std::function<void(rt::Dataset&)> move;
    int row;
    QString filter;
};

class DetailRequeryFails : public DatasetLink {
protected:
    const MoveCase& tableCase() const { return row<MoveCase>(); }
};

TEST_P(DetailRequeryFails, IsRaisedByTheOperationThatMovedTheMaster)
{
    detail->open();
    db.exec(u"ALTER TABLE docs RENAME TO gone"_s);
    QSignalSpy scrolled(master.get(), &rt::Dataset::afterScroll);
    try {
        tableCase().move(*master);
        ADD_FAILURE() << "no error raised";
    } catch (const rt::DbError& e) {
        EXPECT_TRUE(e.message().contains(u"docs"_s)) << e.message().toStdString();
    }
    EXPECT_EQ(master->currentRow(), tableCase().row);
    EXPECT_EQ(master->filter(), tableCase().filter);
    EXPECT_EQ(scrolled.count(), 1);
    EXPECT_EQ(kinds(), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
}

const std::vector<MoveCase> detailRequeryFailsCases{
    MoveCase{"next", [](rt::Dataset& m) { m.next(); }, 1, QString()},
    MoveCase{"filter", [](rt::Dataset& m) { m.setFilter(u"id > 2"_s); }, 0, u"id > 2"_s},
    MoveCase{"append", [](rt::Dataset& m) { m.append(); }, 3, QString()}};
TALVEN_TABLE_ON_BOTH_ENGINES(DetailRequeryFails, detailRequeryFailsCases,
                             [](const MoveCase& c) { return c.name; });

TEST_P(DatasetLink, AnErrorOfARecordHandlerIsRaisedWithTheRowInPlace)
{
    master->setNewRecordHandler([] { throw rt::Error(u"new-record rule"_s); });
    EXPECT_THROW(master->append(), rt::Error);
    EXPECT_EQ(master->state(), rt::DatasetState::Insert);
    EXPECT_EQ(master->currentRow(), 3);

    master->setNewRecordHandler({});
    master->setAfterPostHandler([] { throw rt::Error(u"after-post rule"_s); });
    master->setValue(u"name"_s, u"d"_s);
    EXPECT_THROW(master->post(), rt::Error);
    EXPECT_EQ(master->state(), rt::DatasetState::Browse);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM orgs WHERE name = 'd'"_s).toInt(), 1);
}

} // namespace

TALVEN_ON_BOTH_ENGINES(DatasetLink);
