#include "GridFixture.h"

#include "runtime/ui/Dialogs.h"
#include "runtime/widgets/grid/DatasetModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace gridtest {
namespace {

// Collects the model tester's complaints so a test can fail on them.
class TesterMessages {
public:
    TesterMessages()
    {
        previous_ = qInstallMessageHandler(&TesterMessages::handler);
        instance_ = this;
    }
    ~TesterMessages()
    {
        qInstallMessageHandler(previous_);
        instance_ = nullptr;
    }
    QStringList messages;

private:
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (instance_ && type != QtDebugMsg && type != QtInfoMsg)
            instance_->messages.append(text);
    }
    static inline TesterMessages* instance_ = nullptr;
    QtMessageHandler previous_ = nullptr;
};

class DatasetModelTest : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        model.setColumns(columns());
        model.setDataSource(source.get());
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    void TearDown() override
    {
        tester.reset();
        EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join(u'\n').toStdString();
        GridFixture::TearDown();
    }
    QString text(int row, int column) const { return model.index(row, column).data().toString(); }

    TesterMessages messages;
    rt::DatasetModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_P(DatasetModelTest, ShowsRowsWithPickCaptionsAndRowIndicator)
{
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(text(0, 0), u"упр."_s);
    EXPECT_EQ(text(2, 0), u"другие"_s);
    EXPECT_EQ(model.index(2, 0).data(Qt::EditRole).toLongLong(), 10); // the code is edited
    EXPECT_EQ(text(1, 1), u"20"_s);
    EXPECT_EQ(text(0, 2), QString()); // NULL
    EXPECT_EQ(text(2, 2), u"Протокол"_s);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), u"Кол-во|Всего"_s);

    // A code without a caption shows as stored.
    docs->moveTo(1);
    docs->setValue(u"doctype"_s, 15);
    EXPECT_EQ(text(1, 0), u"15"_s);

    // The indicator marks the current row and its state.
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), u"✎"_s);
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), QString());
    docs->cancel();
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), u"▶"_s);
    docs->append();
    EXPECT_EQ(model.headerData(3, Qt::Vertical).toString(), u"*"_s);
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), QString());
}

TEST_P(DatasetModelTest, DatasetChangesBecomeRowSignals)
{
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy current(&model, &rt::DatasetModel::currentRowChanged);

    docs->append();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 3);
    EXPECT_EQ(model.rowCount(), 4);
    ASSERT_FALSE(current.isEmpty());
    EXPECT_EQ(current.last().at(0).toInt(), 3);

    docs->setValue(u"total"_s, 40);
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), 3);
    docs->post();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(text(3, 1), u"40"_s);

    docs->moveTo(0);
    docs->deleteRecord();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(model.rowCount(), 3);

    docs->setFilter(u"total >= 30"_s);
    EXPECT_GE(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(text(0, 1), u"30"_s);

    // A dropped unchanged new row is a removal.
    removed.clear();
    docs->append();
    docs->moveTo(0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_P(DatasetModelTest, DisabledSourceFreezesThenResets)
{
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    {
        rt::DisabledSource off(*source);
        docs->setFilter(u"doctype = 1"_s);
        docs->append();
        docs->cancel();
        EXPECT_EQ(model.rowCount(), 3); // still what was shown
        EXPECT_EQ(inserted.count(), 0);
        EXPECT_EQ(reset.count(), 0);
        EXPECT_FALSE(model.setData(model.index(0, 1), u"5"_s));
    }
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(text(0, 1), u"10"_s);
}

TEST_P(DatasetModelTest, SetDataWritesThroughOnThatRow)
{
    ASSERT_EQ(docs->currentRow(), 0);
    // A plain whole number is stored as a number; other text as typed.
    ASSERT_TRUE(model.setData(model.index(1, 1), u"25"_s));
    EXPECT_EQ(docs->currentRow(), 1);
    EXPECT_EQ(docs->state(), rt::DatasetState::Edit);
    EXPECT_EQ(docs->value(u"total"_s), QVariant(qlonglong(25)));

    ASSERT_TRUE(model.setData(model.index(1, 2), u"007"_s));
    EXPECT_EQ(docs->value(u"note"_s), QVariant(u"007"_s));
    // An emptied cell is NULL.
    ASSERT_TRUE(model.setData(model.index(1, 2), QString()));
    EXPECT_FALSE(docs->value(u"note"_s).isValid());

    // The pick list stores the code.
    ASSERT_TRUE(model.setData(model.index(1, 0), 10));
    EXPECT_EQ(rt::asInt(docs->value(u"doctype"_s)), 10);
    EXPECT_EQ(text(1, 0), u"другие"_s);

    // Editing another row posts this one first.
    ASSERT_TRUE(model.setData(model.index(2, 1), u"31"_s));
    EXPECT_EQ(docs->currentRow(), 2);
    const qlonglong id1 = rt::asInt(docs->value(1, docs->columnIndex(u"id"_s)));
    EXPECT_EQ(rt::asInt(stored(id1, u"total"_s)), 25);
    EXPECT_EQ(rt::asInt(stored(id1, u"doctype"_s)), 10);
}

TEST_P(DatasetModelTest, RefusesEditsWhereReadOnly)
{
    QList<rt::GridColumn> cols = columns();
    cols[1].readOnly = true;
    model.setColumns(cols);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 1), u"99"_s));
    EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);

    model.setReadOnly(true);
    EXPECT_FALSE(model.setData(model.index(0, 2), u"x"_s));
    EXPECT_EQ(docs->state(), rt::DatasetState::Browse);
}

TEST_P(DatasetModelTest, RowColourHookGivesTheBackground)
{
    model.setRowColorFunction([this](int row) {
        return rt::asInt(docs->value(row, docs->columnIndex(u"total"_s))) >= 20 ? QColor(255, 204, 204)
                                                                                : QColor();
    });
    EXPECT_FALSE(model.index(0, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.index(1, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 204, 204));
}

TEST_P(DatasetModelTest, FindTextSearchesDisplayTextAndWraps)
{
    struct Case {
        QString text;
        int column;
        Qt::CaseSensitivity cs;
        int start;
        int expected;
    };
    const Case cases[] = {
        {u"другие"_s, 0, Qt::CaseInsensitive, 0, 2}, // captions are searched
        {u"протокол"_s, -1, Qt::CaseInsensitive, 0, 2}, {u"протокол"_s, -1, Qt::CaseSensitive, 0, -1},
        {u"2"_s, 1, Qt::CaseInsensitive, 2, 1},  // wraps past the end
        {u"10"_s, 1, Qt::CaseInsensitive, 1, 0}, // "10" only in row 0's total
        {u"zzz"_s, -1, Qt::CaseInsensitive, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.findText(c.text, c.column, c.cs, c.start), c.expected) << c.text.toStdString();
}

} // namespace
} // namespace gridtest

namespace gridtest {
namespace {

// A column declared as a date shows its yyyy-mm-dd text as a date; other
// text, and dates in columns not declared so, show as stored (a file's date
// column takes any text, a server's only dates).
TEST_F(GridFixture, DateColumnsReadAsDates)
{
    db.exec(u"CREATE TABLE checks (id %1, date DATE, due TEXT)"_s.arg(made->key()));
    db.exec(u"INSERT INTO checks (date, due) VALUES ('2023-03-15', '2023-03-15'), "
            u"('2024-01-02 10:11:12', 'к маю'), ('не дата', NULL), (NULL, NULL)"_s);
    rt::Dataset checks(db, u"SELECT * FROM checks"_s);
    rt::DataSource src(&checks);
    checks.open();
    rt::DatasetModel model;
    rt::GridColumn date, due;
    date.field = u"date"_s;
    due.field = u"due"_s;
    model.setColumns({date, due});
    model.setDataSource(&src);
    const QString expected[][2] = {{u"15.03.2023"_s, u"2023-03-15"_s},
                                   {u"02.01.2024"_s, u"к маю"_s},
                                   {u"не дата"_s, QString()},
                                   {QString(), QString()}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(model.index(r, c).data().toString(), expected[r][c]) << r << "," << c;
}

} // namespace
} // namespace gridtest

namespace gridtest {
namespace {

// A date column is edited as it is shown and stores yyyy-mm-dd; a text that
// is no date leaves the cell as it was.
TEST_P(GridFixture, DateColumnsAreEditedAsShown)
{
    db.exec(u"CREATE TABLE checks (id %1, date DATE)"_s.arg(made->key()));
    db.exec(u"INSERT INTO checks (date) VALUES ('2023-03-15')"_s);
    rt::Dataset checks(db, u"SELECT * FROM checks"_s);
    rt::DataSource src(&checks);
    checks.open();
    rt::DatasetModel model;
    rt::GridColumn date;
    date.field = u"date"_s;
    model.setColumns({date});
    model.setDataSource(&src);
    const QModelIndex cell = model.index(0, 0);
    EXPECT_EQ(cell.data(Qt::EditRole).toString(), u"15.03.2023"_s);
    const std::pair<QString, QVariant> cases[] = {
        {u"4.3.2021"_s, u"2021-03-04"_s},
        {u"2022-12-31"_s, u"2022-12-31"_s},
        {u"01.02.2024"_s, u"2024-02-01"_s},
        {u"не дата"_s, u"2024-02-01"_s},
        {u"31.02.2020"_s, u"2024-02-01"_s},
        {u"01.02.24"_s, u"2024-02-01"_s},
        {QString(), QVariant()},
    };
    for (const auto& [typed, stored] : cases) {
        model.setData(cell, typed, Qt::EditRole);
        EXPECT_EQ(checks.value(u"date"_s), stored) << typed.toStdString();
    }
}

TALVEN_ON_BOTH_ENGINES(DatasetModelTest);
TALVEN_ON_BOTH_ENGINES(GridFixture);

} // namespace
} // namespace gridtest
