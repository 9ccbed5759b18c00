#include "GridFixture.h"

#include "runtime/ui/Dialogs.h"
#include "runtime/widgets/grid/DBGrid.h"
#include "runtime/widgets/grid/GridFindDialog.h"
#include "runtime/widgets/grid/GridHeaderView.h"
#include "support/ApplicationTitle.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace gridtest {
namespace {

// A window with the grid and one other control to move the focus to.
class DBGridTest : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        ASSERT_TRUE(host.show(columns(), source.get(), QSize(400, 300)));
    }

    // A point inside the bottom (own) title cell of a column.
    QPoint titlePoint(int column) const
    {
        rt::GridHeaderView* header = grid->gridHeader();
        return header->cellRect(header->headerLayout().leafOf(column)).center();
    }
    void clickCell(int row, int column)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
    }

    GridWindow host;
    QWidget& window = host.window;
    rt::DBGrid* grid = host.grid;
    QLineEdit* other = host.other;
};

TEST_P(DBGridTest, SortMarkerClicksDownUpDownAndMovesToAnotherColumnDown)
{
    QSignalSpy changed(grid, &rt::DBGrid::sortMarkingChanged);
    QWidget* titles = grid->gridHeader()->viewport();
    struct Step {
        int column;
        QString field;
        bool descending;
    };
    const Step steps[] = {
        {0, u"doctype"_s, true}, {0, u"doctype"_s, false},
        {0, u"doctype"_s, true}, {1, u"total"_s, true}, // another column starts down again
        {1, u"total"_s, false},  {0, u"doctype"_s, true},
    };
    int n = 0;
    for (const Step& s : steps) {
        QTest::mouseClick(titles, Qt::LeftButton, {}, titlePoint(s.column));
        ASSERT_EQ(changed.count(), ++n);
        EXPECT_EQ(grid->sortField(), s.field);
        EXPECT_EQ(grid->sortColumn(), s.column);
        EXPECT_EQ(grid->sortDescending(), s.descending);
    }

    // A title that is not clickable and the shared group cell above a column
    // change nothing; the grid never orders the dataset itself.
    QTest::mouseClick(titles, Qt::LeftButton, {}, titlePoint(2));
    rt::GridHeaderView* header = grid->gridHeader();
    const QRect group = header->cellRect(header->headerLayout().cellsOf(1).first());
    QTest::mouseClick(titles, Qt::LeftButton, {}, QPoint(group.left() + 5, group.center().y()));
    EXPECT_EQ(changed.count(), n);
    EXPECT_EQ(grid->sortField(), u"doctype"_s);
    EXPECT_TRUE(docs->order().isEmpty());
}

TEST_P(DBGridTest, CtrlDeleteAsksAndDeletesOnlyOnOk)
{
    const test::ApplicationTitle title;
    rt::DialogScript script;
    script.answerMessage(rt::MsgButton::Cancel);
    script.answerMessage(rt::MsgButton::Ok);
    docs->moveTo(1);
    const qlonglong id = rt::asInt(docs->value(u"id"_s));

    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(docs->recordCount(), 3);
    EXPECT_EQ(storedCount(), 3);

    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(docs->recordCount(), 2);
    EXPECT_EQ(storedCount(), 2);
    EXPECT_FALSE(stored(id, u"id"_s).isValid());

    ASSERT_EQ(script.messages().size(), 2);
    const rt::ShownMessage& m = script.messages().first();
    EXPECT_EQ(m.caption, u"Тальвен"_s);
    EXPECT_EQ(m.text, u"Delete record?"_s);
    EXPECT_EQ(m.icon, rt::MsgIcon::Question);
    EXPECT_EQ(m.buttons, rt::MsgButton::Ok | rt::MsgButton::Cancel);
    EXPECT_TRUE(script.unanswered().isEmpty());
}

TEST_P(DBGridTest, CurrentRowFollowsBothWays)
{
    // Dataset to grid.
    docs->moveTo(2);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    docs->first();
    EXPECT_EQ(grid->currentIndex().row(), 0);

    // Grid to dataset, by mouse and by key.
    clickCell(1, 1);
    EXPECT_EQ(docs->currentRow(), 1);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(docs->currentRow(), 2);

    // After a new run the grid shows the dataset's current row again.
    docs->setFilter(u"doctype >= 2"_s);
    EXPECT_EQ(grid->currentIndex().row(), docs->currentRow());
    EXPECT_EQ(grid->model()->rowCount(), 2);
}

TEST_P(DBGridTest, WalkOverManyRowsEndsWithTheLastRowCurrentAndInView)
{
    db.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
            u"INSERT INTO docs (doctype, total) SELECT 1, i FROM n"_s);
    docs->refresh();
    grid->setRowIndicator(true);
    QCoreApplication::processEvents();
    for (docs->first(); !docs->eof(); docs->next()) {
    }
    const int last = docs->recordCount() - 1;
    // The current index follows every step at once ...
    EXPECT_EQ(grid->currentIndex().row(), last);
    EXPECT_EQ(grid->model()->headerData(last, Qt::Vertical).toString(), u"\u25B6"_s);
    // ... and the grid shows the row once the event loop runs.
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));
    // Back to the first row: scrolled back as well.
    docs->first();
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
}

TEST_P(DBGridTest, EditingKeysAppendCancelAndLeaveDropsUnchangedNewRow)
{
    grid->setFocus();
    clickCell(2, 1);
    ASSERT_EQ(docs->currentRow(), 2);

    // Down on the last row appends; Down again on the unchanged new row does not.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(docs->state(), rt::DatasetState::Insert);
    EXPECT_EQ(docs->recordCount(), 4);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(docs->recordCount(), 4);
    EXPECT_EQ(grid->currentIndex().row(), 3);

    // Esc drops the pending row.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(docs->state(), rt::DatasetState::Browse);
    EXPECT_EQ(docs->recordCount(), 3);

    // Leaving the grid drops an unchanged new row ...
    QTest::keyClick(grid, Qt::Key_Insert);
    ASSERT_EQ(docs->state(), rt::DatasetState::Insert);
    other->setFocus();
    EXPECT_EQ(docs->state(), rt::DatasetState::Browse);
    EXPECT_EQ(docs->recordCount(), 3);
    EXPECT_EQ(grid->model()->rowCount(), 3);

    // ... but keeps a changed one pending.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    docs->setValue(u"total"_s, 5);
    other->setFocus();
    EXPECT_EQ(docs->state(), rt::DatasetState::Insert);
    EXPECT_EQ(docs->recordCount(), 4);
    EXPECT_EQ(storedCount(), 3);
}

TEST_P(DBGridTest, ReadOnlyGridTakesNoEditingKeys)
{
    grid->setReadOnly(true);
    grid->setFocus();
    docs->last();
    QTest::keyClick(grid, Qt::Key_Insert);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(docs->state(), rt::DatasetState::Browse);
    EXPECT_EQ(docs->recordCount(), 3);
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable);
}

TEST_P(DBGridTest, PickListEditorAndDoubleClickStep)
{
    // A double click steps to the next entry, wrapping round; the code is stored.
    const QPoint cell = grid->visualRect(grid->model()->index(0, 0)).center();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(rt::asInt(docs->value(u"doctype"_s)), 2);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(rt::asInt(docs->value(u"doctype"_s)), 1);
    EXPECT_EQ(docs->state(), rt::DatasetState::Edit);

    // The editor is a drop-down of the captions, positioned on the row's code.
    docs->cancel();
    const QModelIndex index = grid->model()->index(2, 0);
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto* combo = grid->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), u"другие"_s);
    combo->setCurrentIndex(1);
    Q_EMIT combo->activated(1);
    EXPECT_EQ(rt::asInt(docs->value(u"doctype"_s)), 2);
    EXPECT_EQ(grid->model()->index(2, 0).data().toString(), u"л/с"_s);
}

TEST_P(DBGridTest, FindDialogGoesThroughTheSeamAndMovesToTheMatch)
{
    rt::DialogScript script;
    script.answerModal([](QDialog* d) {
        auto* find = qobject_cast<rt::GridFindDialog*>(d);
        EXPECT_NE(find, nullptr);
        if (!find)
            return int(QDialog::Rejected);
        find->setText(u"протокол"_s);
        find->setColumn(-1);
        find->setCaseSensitive(false);
        return int(QDialog::Accepted);
    });
    script.answerModal([](QDialog*) { return int(QDialog::Rejected); });

    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(docs->currentRow(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 2);

    // A cancelled dialog moves nothing; F3 repeats the last search (wrapping).
    docs->first();
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(docs->currentRow(), 0);
    QTest::keyClick(grid, Qt::Key_F3);
    EXPECT_EQ(docs->currentRow(), 2);
    EXPECT_EQ(script.modalCount(), 2);
    EXPECT_EQ(script.pendingAnswers(), 0);
}

TEST_P(DBGridTest, ColumnWidthsStayWithinTheirBounds)
{
    QHeaderView* header = grid->horizontalHeader();
    EXPECT_EQ(header->sectionSize(1), 50);
    header->resizeSection(1, 200);
    EXPECT_EQ(header->sectionSize(1), 60);
    header->resizeSection(1, 10);
    EXPECT_EQ(header->sectionSize(1), 40);

    // Fitted to the width: the columns fill the viewport, bounds kept.
    grid->setFitColumnsToWidth(true);
    const int width = grid->viewport()->width();
    int total = 0;
    for (int i = 0; i < 3; ++i)
        total += header->sectionSize(i);
    EXPECT_EQ(total, width);
    EXPECT_LE(header->sectionSize(1), 60);
    window.resize(600, 300);
    QApplication::processEvents();
    total = 0;
    for (int i = 0; i < 3; ++i)
        total += header->sectionSize(i);
    EXPECT_EQ(total, grid->viewport()->width());
}

TEST_P(DBGridTest, HeaderHeightFollowsTheLevels)
{
    auto* header = grid->gridHeader();
    EXPECT_EQ(header->headerLayout().levels, 2);
    EXPECT_EQ(header->sizeHint().height(), 2 * header->levelHeight());
    QList<rt::GridColumn> cols = columns();
    cols[2].title = u"A|B|C|D"_s;
    grid->setColumns(cols);
    EXPECT_EQ(header->headerLayout().levels, 4);
    EXPECT_EQ(header->sizeHint().height(), 4 * header->levelHeight());
}

TALVEN_ON_BOTH_ENGINES(DBGridTest);

} // namespace
} // namespace gridtest
