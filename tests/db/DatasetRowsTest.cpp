// Values, navigation and the record states browse / edit / insert.

#include "DbFixture.h"

#include <QDate>
#include <QProcess>
#include <QSignalSpy>

#include <limits>

using namespace Qt::Literals::StringLiterals;
using dbtest::DbFixture;

namespace {

class DatasetRows : public DbFixture {
protected:
    void addOrgs(const QStringList& names)
    {
        for (const QString& n : names) {
            rt::Statement st(db, u"INSERT INTO orgs (name, num) VALUES (?, 1)"_s);
            st.bind(1, n);
            st.exec();
        }
    }
};

// A file keeps each value as it came, whatever the column.
TEST_F(DatasetRows, ValuesKeepTheirStorageClass)
{
    // An integer in an untyped column stays an integer, text in an integer
    // column stays text, and so on: the engine's class decides, not the
    // column's declaration.
    db.exec(u"INSERT INTO orgs (misc, code, num, rate, note) VALUES (42, 'Тальвен', 'abc', 2.5, X'00FF')"_s);
    db.exec(u"INSERT INTO orgs (name) VALUES (NULL)"_s);
    auto ds = orgs();
    ds->open();
    ASSERT_EQ(ds->recordCount(), 2);
    EXPECT_EQ(ds->value(u"misc"_s).typeId(), QMetaType::LongLong);
    EXPECT_EQ(ds->value(u"misc"_s).toLongLong(), 42);
    EXPECT_EQ(ds->value(u"code"_s), QVariant(u"Тальвен"_s));
    EXPECT_EQ(ds->value(u"num"_s).typeId(), QMetaType::QString);
    EXPECT_EQ(ds->value(u"rate"_s).typeId(), QMetaType::Double);
    EXPECT_EQ(ds->value(u"rate"_s).toDouble(), 2.5);
    EXPECT_EQ(ds->value(u"note"_s).typeId(), QMetaType::QByteArray); // a blob keeps its class too
    EXPECT_EQ(ds->value(u"note"_s).toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_FALSE(ds->value(1, ds->columnIndex(u"name"_s)).isValid()); // NULL
    EXPECT_FALSE(ds->value(u"nosuch"_s).isValid());
    EXPECT_FALSE(ds->value(5, 0).isValid());
}

TEST_P(DatasetRows, IntegersOfEveryWidthRoundTrip)
{
    const qlonglong cases[] = {0,
                               1,
                               -1,
                               127,
                               128,
                               -128,
                               -129,
                               32767,
                               32768,
                               -32769,
                               2147483647,
                               2147483648LL,
                               -2147483649LL,
                               std::numeric_limits<qlonglong>::max(),
                               std::numeric_limits<qlonglong>::min()};
    for (qlonglong v : cases) {
        rt::Statement st(db, u"INSERT INTO docs (qty) VALUES (?)"_s);
        st.bind(1, v);
        st.exec();
    }
    rt::Dataset ds(db, u"SELECT qty FROM docs"_s);
    ds.open();
    ASSERT_EQ(ds.recordCount(), int(std::size(cases)));
    for (int r = 0; r < ds.recordCount(); ++r)
        EXPECT_EQ(ds.value(r, 0).toLongLong(), cases[r]) << "row " << r;
    // A value written back through the dataset takes a new width.
    ds.first();
    ds.setValue(0, QVariant(qlonglong(1) << 40));
    EXPECT_EQ(ds.value(0).toLongLong(), qlonglong(1) << 40);
}

TEST_P(DatasetRows, ColumnsAreKnownWithoutRows)
{
    auto ds = orgs();
    ds->open();
    EXPECT_EQ(ds->columnNames(),
              (QStringList{u"id"_s, u"name"_s, u"code"_s, u"num"_s, u"rate"_s, u"note"_s, u"misc"_s}));
    EXPECT_EQ(ds->columnDeclType(ds->columnIndex(u"rate"_s)), made->real());
    EXPECT_EQ(ds->columnDeclType(ds->columnIndex(u"misc"_s)), onServer() ? u"TEXT"_s : QString());
    EXPECT_EQ(ds->columnIndex(u"NAME"_s), 1);
    EXPECT_EQ(ds->recordCount(), 0);
    EXPECT_EQ(ds->currentRow(), -1);
    EXPECT_TRUE(ds->eof());
    EXPECT_TRUE(ds->bof());
    EXPECT_EQ(ds->tableName(), u"orgs"_s);
}

TEST_P(DatasetRows, OpeningWithAClosedConnectionFails)
{
    auto ds = orgs();
    db.close();
    EXPECT_THROW(ds->open(), rt::DbError);
    EXPECT_FALSE(ds->isOpen());
}

TEST_P(DatasetRows, AQueryThatChangesTheDatabaseIsRefused)
{
    addOrgs({u"a"_s});
    rt::Dataset ds(db, u"DELETE FROM orgs"_s);
    EXPECT_THROW(ds.open(), rt::DbError);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM orgs"_s).toInt(), 1);
}

TEST_P(DatasetRows, WalkingVisitsEveryRowWithClassicEofAndBof)
{
    addOrgs({u"a"_s, u"b"_s, u"c"_s});
    auto ds = orgs();
    ds->open();
    EXPECT_TRUE(ds->bof());
    EXPECT_FALSE(ds->eof());
    QStringList seen;
    ds->first();
    while (!ds->eof()) {
        seen << ds->value(u"name"_s).toString();
        ds->next();
    }
    EXPECT_EQ(seen, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(ds->currentRow(), 2); // next() on the last row stays there
    ds->prior();
    EXPECT_FALSE(ds->eof());
    EXPECT_EQ(ds->currentRow(), 1);
    ds->prior();
    ds->prior();
    EXPECT_TRUE(ds->bof());
    EXPECT_EQ(ds->currentRow(), 0);
    ds->last();
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(ds->currentRow(), 2);
    ds->moveTo(1);
    EXPECT_FALSE(ds->eof());
    EXPECT_FALSE(ds->bof());

    rt::Dataset empty(db, u"SELECT * FROM docs"_s);
    empty.open();
    empty.first();
    int visited = 0;
    while (!empty.eof()) {
        ++visited;
        empty.next();
    }
    EXPECT_EQ(visited, 0);
}

TEST_P(DatasetRows, ValueHelpersReadNullAndNonNumbersAsZero)
{
    struct Case {
        QVariant v;
        qlonglong i;
        double d;
        QString t;
    };
    const Case cases[] = {
        {QVariant(), 0, 0, QString()},
        {QVariant(qlonglong(7)), 7, 7, u"7"_s},
        {QVariant(2.5), 3, 2.5, u"2.5"_s},
        {QVariant(u" 12 "_s), 12, 12, u" 12 "_s},
        {QVariant(u"12abc"_s), 0, 0, u"12abc"_s},
        {QVariant(u"абв"_s), 0, 0, u"абв"_s},
        {QVariant(QDate(2024, 3, 5)), 0, 0, u"2024-03-05"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::asInt(c.v), c.i) << qPrintable(c.t);
        EXPECT_EQ(rt::asDouble(c.v), c.d) << qPrintable(c.t);
        EXPECT_EQ(rt::asText(c.v), c.t);
    }
}

TEST_P(DatasetRows, SetValueEditsAndPostWritesOnlyTheChangedColumns)
{
    addOrgs({u"a"_s});
    auto ds = orgs();
    ds->open();
    QSignalSpy states(ds.get(), &rt::Dataset::stateChanged);
    QSignalSpy changed(ds.get(), &rt::Dataset::rowChanged);
    ds->setValue(u"name"_s, u"Архив"_s);
    ds->setValue(u"note"_s, QDate(2024, 1, 31)); // a date is written as text
    EXPECT_EQ(ds->state(), rt::DatasetState::Edit);
    EXPECT_TRUE(ds->isModified());
    EXPECT_EQ(states.count(), 1);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(ds->value(u"note"_s), QVariant(u"2024-01-31"_s));

    // Someone changes another column meanwhile: the post must not undo it.
    db.exec(u"UPDATE orgs SET code = 'kept'"_s);
    QSignalSpy posted(ds.get(), &rt::Dataset::afterPost);
    ds->post();
    EXPECT_EQ(ds->state(), rt::DatasetState::Browse);
    EXPECT_FALSE(ds->isModified());
    EXPECT_EQ(posted.count(), 1);
    EXPECT_EQ(scalar(u"SELECT name || '|' || note || '|' || code FROM orgs"_s).toString(),
              u"Архив|2024-01-31|kept"_s);
}

TEST_P(DatasetRows, AppendAddsACurrentNewRowAndPostReadsTheKeyBack)
{
    addOrgs({u"a"_s, u"b"_s});
    auto ds = orgs();
    ds->setOrder(u"name DESC"_s);
    ds->open();
    // The new-row handler gives defaults; they are not the user's changes.
    QObject::connect(ds.get(), &rt::Dataset::newRecord, ds.get(), [&] { ds->setValue(u"num"_s, 2); });
    ds->append();
    EXPECT_EQ(ds->state(), rt::DatasetState::Insert);
    EXPECT_EQ(ds->currentRow(), 2);
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_EQ(ds->value(u"num"_s).toInt(), 2);
    EXPECT_FALSE(ds->isModified());

    ds->setValue(u"name"_s, u"c"_s);
    EXPECT_TRUE(ds->isModified());
    QSignalSpy changed(ds.get(), &rt::Dataset::rowChanged);
    ds->post();
    EXPECT_EQ(ds->state(), rt::DatasetState::Browse);
    const qlonglong id = scalar(u"SELECT id FROM orgs WHERE name = 'c'"_s).toLongLong();
    EXPECT_EQ(ds->value(u"id"_s).toLongLong(), id);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(scalar(u"SELECT num FROM orgs WHERE id = "_s + QString::number(id)).toInt(), 2);
    // The posted row stays at the end until the next run, and stays current.
    EXPECT_EQ(ds->currentRow(), 2);
    EXPECT_EQ(column(*ds, u"name"_s), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
    ds->refresh();
    EXPECT_EQ(column(*ds, u"name"_s), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
    EXPECT_EQ(ds->value(u"name"_s), QVariant(u"c"_s));
}

TEST_P(DatasetRows, AnExplicitPostStoresANewRowHoldingOnlyDefaults)
{
    auto ds = orgs();
    ds->open();
    QObject::connect(ds.get(), &rt::Dataset::newRecord, ds.get(), [&] { ds->setValue(u"num"_s, 3); });
    ds->append();
    ds->post();
    EXPECT_EQ(scalar(u"SELECT count(*) FROM orgs WHERE num = 3"_s).toInt(), 1);
    ds->append();
    ds->setValue(u"num"_s, QVariant()); // all NULL: the table's defaults
    ds->post();
    EXPECT_EQ(scalar(u"SELECT count(*) FROM orgs"_s).toInt(), 2);
}

// What happens to a pending row when the user appends or moves away.
TEST_P(DatasetRows, PendingRowsArePostedWhenChangedAndDroppedWhenNot)
{
    struct Case {
        const char* name;
        bool newRow;  // pending row is a new one (else an edit of row 0)
        bool change;  // the user changed a value
        int action;   // 0 append, 1 next, 2 prior, 3 first, 4 last, 5 moveTo(1), 6 locate
        int rowsInDb; // after the action
        int rowsHeld;
    };
    const Case cases[] = {
        {"changed new row, append", true, true, 0, 3, 4},
        {"unchanged new row, append", true, false, 0, 2, 3},
        {"changed new row, prior", true, true, 2, 3, 3},
        {"unchanged new row, prior", true, false, 2, 2, 2},
        {"unchanged new row, first", true, false, 3, 2, 2},
        {"changed new row, locate", true, true, 6, 3, 3},
        {"changed edit, next", false, true, 1, 2, 2},
        {"changed edit, moveTo", false, true, 5, 2, 2},
        {"changed edit, last", false, true, 4, 2, 2},
        {"changed edit, append", false, true, 0, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec(u"DELETE FROM orgs"_s);
        addOrgs({u"a"_s, u"b"_s});
        auto ds = orgs();
        ds->open();
        if (c.newRow)
            ds->append();
        if (c.change)
            ds->setValue(u"name"_s, u"new"_s);
        switch (c.action) {
        case 0:
            ds->append();
            break;
        case 1:
            ds->next();
            break;
        case 2:
            ds->prior();
            break;
        case 3:
            ds->first();
            break;
        case 4:
            ds->last();
            break;
        case 5:
            ds->moveTo(1);
            break;
        case 6:
            EXPECT_TRUE(ds->locate(u"name"_s, u"a"_s));
            break;
        }
        EXPECT_EQ(scalar(u"SELECT count(*) FROM orgs"_s).toInt(), c.rowsInDb);
        EXPECT_EQ(ds->recordCount(), c.rowsHeld);
        if (c.change) {
            EXPECT_EQ(scalar(u"SELECT count(*) FROM orgs WHERE name = 'new'"_s).toInt(), 1);
        }
        if (c.action != 0) {
            EXPECT_EQ(ds->state(), rt::DatasetState::Browse);
        }
    }
}

TEST_P(DatasetRows, DroppingAnUnchangedNewRowReturnsToTheRowBefore)
{
    addOrgs({u"a"_s, u"b"_s, u"c"_s});
    auto ds = orgs();
    ds->open();
    ds->moveTo(1);
    ds->append();
    ds->next(); // drops the new row, back on "b", then on to "c"
    EXPECT_EQ(ds->value(u"name"_s), QVariant(u"c"_s));
    ds->moveTo(0);
    ds->append();
    ds->cancel();
    EXPECT_EQ(ds->currentRow(), 0);
    EXPECT_EQ(ds->recordCount(), 3);
}

TEST_P(DatasetRows, CancelRestoresTheRowAndTheTableIsUntouched)
{
    addOrgs({u"a"_s});
    auto ds = orgs();
    ds->open();
    ds->setValue(u"name"_s, u"changed"_s);
    QSignalSpy changed(ds.get(), &rt::Dataset::rowChanged);
    ds->cancel();
    EXPECT_EQ(ds->value(u"name"_s), QVariant(u"a"_s));
    EXPECT_EQ(ds->state(), rt::DatasetState::Browse);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(scalar(u"SELECT name FROM orgs"_s).toString(), u"a"_s);
}

TEST_P(DatasetRows, EditingAnEmptyDatasetStartsANewRow)
{
    auto ds = orgs();
    ds->open();
    ds->setValue(u"name"_s, u"first"_s);
    EXPECT_EQ(ds->state(), rt::DatasetState::Insert);
    EXPECT_TRUE(ds->isModified());
    ds->post();
    EXPECT_EQ(scalar(u"SELECT name FROM orgs"_s).toString(), u"first"_s);
}

TEST_P(DatasetRows, DeleteRemovesTheRowAndMovesToTheNext)
{
    addOrgs({u"a"_s, u"b"_s, u"c"_s});
    auto ds = orgs();
    ds->open();
    ds->moveTo(1);
    QSignalSpy deleted(ds.get(), &rt::Dataset::afterDelete);
    ds->deleteRecord();
    EXPECT_EQ(column(*ds, u"name"_s), (QStringList{u"a"_s, u"c"_s}));
    EXPECT_EQ(ds->value(u"name"_s), QVariant(u"c"_s));
    EXPECT_EQ(deleted.count(), 1);
    ds->deleteRecord(); // the last row: the previous one becomes current
    EXPECT_EQ(ds->value(u"name"_s), QVariant(u"a"_s));
    EXPECT_EQ(scalar(u"SELECT min(name) || count(*) FROM orgs"_s).toString(), u"a1"_s);

    // A pending edit is dropped and the stored row deleted by its stored key.
    ds->setValue(u"id"_s, 999);
    ds->deleteRecord();
    EXPECT_EQ(scalar(u"SELECT count(*) FROM orgs"_s).toInt(), 0);
    EXPECT_TRUE(ds->isEmpty());
    EXPECT_EQ(ds->state(), rt::DatasetState::Browse);
    EXPECT_THROW(ds->deleteRecord(), rt::Error);

    // A pending new row is just dropped.
    ds->append();
    ds->setValue(u"name"_s, u"x"_s);
    ds->deleteRecord();
    EXPECT_TRUE(ds->isEmpty());
    EXPECT_EQ(scalar(u"SELECT count(*) FROM orgs"_s).toInt(), 0);
}

TEST_P(DatasetRows, ARowGoneFromTheTableIsReportedNotPretendedStored)
{
    addOrgs({u"a"_s, u"b"_s});
    auto ds = orgs();
    ds->open();
    db.exec(u"DELETE FROM orgs WHERE name = 'a'"_s);
    ds->setValue(u"name"_s, u"typed"_s);
    EXPECT_THROW(ds->post(), rt::DbError);
    EXPECT_EQ(ds->state(), rt::DatasetState::Edit);
    EXPECT_EQ(ds->value(u"name"_s), QVariant(u"typed"_s));
    ds->cancel();
    EXPECT_THROW(ds->deleteRecord(), rt::DbError);
    EXPECT_EQ(ds->recordCount(), 2);
}

TEST_P(DatasetRows, ARefusedPostKeepsEverythingTypedAndARetryStoresIt)
{
    auto ds = orgs();
    ds->open();
    ds->append();
    ds->setValue(u"name"_s, u"Архив"_s);
    ds->setValue(u"num"_s, -1); // violates the CHECK constraint
    try {
        ds->post();
        FAIL() << "post accepted a refused row";
    } catch (const rt::DbError& e) {
        EXPECT_TRUE(e.message().contains(u"CHECK"_s, Qt::CaseInsensitive)) << qPrintable(e.message());
    }
    EXPECT_EQ(ds->state(), rt::DatasetState::Insert);
    EXPECT_TRUE(ds->isModified());
    EXPECT_EQ(ds->value(u"name"_s), QVariant(u"Архив"_s));
    EXPECT_FALSE(ds->value(u"id"_s).isValid());
    ds->setValue(u"num"_s, 1);
    ds->post();
    EXPECT_EQ(scalar(u"SELECT name FROM orgs WHERE num = 1"_s).toString(), u"Архив"_s);
}

// The lock of a file (a server's locks are a row's, and waited for).
TEST_F(DatasetRows, AWriteLockHeldByAnotherProcessFailsThePostWhichARetryThenStores)
{
    addOrgs({u"a"_s});
    auto ds = orgs();
    ds->open();
    ds->setValue(u"name"_s, u"b"_s);

    // Another process (the sqlite3 shell) takes the write lock and keeps it
    // until told to let go.
    QProcess other;
    other.start(u"sqlite3"_s, {path()});
    ASSERT_TRUE(other.waitForStarted()) << "the sqlite3 shell is needed here";
    other.write("BEGIN IMMEDIATE;\nSELECT 'locked';\n");
    QByteArray said;
    while (!said.contains("locked") && other.waitForReadyRead(5000))
        said += other.readAllStandardOutput();
    ASSERT_TRUE(said.contains("locked")) << other.readAllStandardError().constData();

    // The post waits for the busy timeout, then fails with the engine's word;
    // nothing typed is lost.
    try {
        ds->post();
        FAIL() << "post succeeded under another process's write lock";
    } catch (const rt::DbError& e) {
        EXPECT_TRUE(e.message().contains(u"locked"_s)) << qPrintable(e.message());
    }
    EXPECT_EQ(ds->state(), rt::DatasetState::Edit);
    EXPECT_EQ(ds->value(u"name"_s), QVariant(u"b"_s));

    other.write("ROLLBACK;\n.quit\n");
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(10000));
    ds->post();
    EXPECT_EQ(scalar(u"SELECT name FROM orgs"_s).toString(), u"b"_s);
}

// Every "about to" signal comes before the change and its partner after it,
// with the row number in display order; the counts seen match.
TEST_P(DatasetRows, SignalsComeInPairsAroundTheChange)
{
    addOrgs({u"b"_s, u"a"_s, u"c"_s});
    auto ds = orgs();
    QStringList log;
    int pendingCount = -1;
    QObject::connect(ds.get(), &rt::Dataset::aboutToReset, ds.get(), [&] { log << u"aboutToReset"_s; });
    QObject::connect(ds.get(), &rt::Dataset::reset, ds.get(), [&] { log << u"reset"_s; });
    QObject::connect(ds.get(), &rt::Dataset::rowAboutToBeInserted, ds.get(), [&](int row) {
        log << u"aboutToInsert %1"_s.arg(row);
        pendingCount = ds->recordCount();
    });
    QObject::connect(ds.get(), &rt::Dataset::rowInserted, ds.get(), [&](int row) {
        log << u"inserted %1"_s.arg(row);
        EXPECT_EQ(ds->recordCount(), pendingCount + 1);
        EXPECT_EQ(ds->currentRow(), row);
    });
    QObject::connect(ds.get(), &rt::Dataset::rowAboutToBeRemoved, ds.get(), [&](int row) {
        log << u"aboutToRemove %1"_s.arg(row);
        pendingCount = ds->recordCount();
    });
    QObject::connect(ds.get(), &rt::Dataset::rowRemoved, ds.get(), [&](int row) {
        log << u"removed %1"_s.arg(row);
        EXPECT_EQ(ds->recordCount(), pendingCount - 1);
        EXPECT_LT(ds->currentRow(), ds->recordCount());
    });
    QObject::connect(ds.get(), &rt::Dataset::rowChanged, ds.get(),
                     [&](int row) { log << u"changed %1"_s.arg(row); });
    QObject::connect(ds.get(), &rt::Dataset::afterScroll, ds.get(),
                     [&] { log << u"scroll %1"_s.arg(ds->currentRow()); });

    ds->setOrder(u"name"_s);
    ds->open();
    EXPECT_EQ(log, (QStringList{u"aboutToReset"_s, u"reset"_s, u"scroll 0"_s}));
    log.clear();
    ds->moveTo(2); // "c"
    ds->setOrder(u"name DESC"_s);
    EXPECT_EQ(log, (QStringList{u"scroll 2"_s, u"aboutToReset"_s, u"reset"_s, u"scroll 0"_s}));
    EXPECT_EQ(ds->value(u"name"_s), QVariant(u"c"_s)); // still on the same record
    log.clear();
    ds->append();
    ds->cancel();
    EXPECT_EQ(log, (QStringList{u"aboutToInsert 3"_s, u"inserted 3"_s, u"scroll 3"_s, u"aboutToRemove 3"_s,
                                u"removed 3"_s, u"scroll 0"_s}));
    log.clear();
    ds->moveTo(1);
    ds->deleteRecord();
    EXPECT_EQ(log, (QStringList{u"scroll 1"_s, u"aboutToRemove 1"_s, u"removed 1"_s, u"scroll 1"_s}));
    log.clear();
    ds->close();
    EXPECT_EQ(log, (QStringList{u"aboutToReset"_s, u"reset"_s, u"scroll -1"_s}));

    QSignalSpy about(ds.get(), &rt::Dataset::aboutToReset);
    QSignalSpy done(ds.get(), &rt::Dataset::reset);
    ds->open();
    ds->refresh();
    ds->setFilter(u"name = 'a'"_s);
    EXPECT_EQ(about.count(), 3);
    EXPECT_EQ(done.count(), 3);
}

} // namespace

TALVEN_ON_BOTH_ENGINES(DatasetRows);
