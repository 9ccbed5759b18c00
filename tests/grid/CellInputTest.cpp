// What the cells of an editable grid take: numbers within their range and in
// order with the other end of their range, real dates, one line of text of
// at most the column's length. A refused edit is told and stays open.
#include "GridFixture.h"

#include "runtime/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString OrderMessage = u"Начальный год (%1) не может быть позже конечного (%2)."_s;

class CellInputTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        made.emplace(engine(), work.file(u"cells.sdb"_s), db);
        db.exec(u"CREATE TABLE cells (id %1, total INTEGER, y_s INTEGER, y_e INTEGER,"
                u" day DATE, note TEXT)"_s.arg(made->key()));
        db.exec(u"INSERT INTO cells (total, y_s, y_e, day, note) VALUES (10, 1935, 1940, '2026-01-15', 'x'),"
                u" (20, NULL, NULL, NULL, NULL)"_s);
        cells = std::make_unique<rt::Dataset>(db, u"SELECT * FROM cells"_s);
        source = std::make_unique<rt::DataSource>(cells.get());
        cells->open();

        host = std::make_unique<gridtest::GridWindow>();
        grid = host->grid;
        other = host->other;
        ASSERT_TRUE(host->show(columns(), source.get(), QSize(500, 300)));
    }
    void TearDown() override
    {
        host.reset();
        source.reset();
        cells.reset();
    }

    static rt::GridColumn column(const QString& field, const QString& title)
    {
        rt::GridColumn c;
        c.field = field;
        c.title = title;
        return c;
    }
    static QList<rt::GridColumn> columns()
    {
        rt::GridColumn total = column(u"total"_s, u"Всего"_s);
        total.kind = rt::CellKind::Integer;
        total.minimum = 0;
        total.maximum = 9999999;
        rt::GridColumn start = column(u"y_s"_s, u"Начальн."_s);
        start.kind = rt::CellKind::Integer;
        start.minimum = 1000;
        start.maximum = 9999;
        start.notAfter = u"y_e"_s;
        start.orderMessage = OrderMessage;
        rt::GridColumn end = start;
        end.field = u"y_e"_s;
        end.notAfter.clear();
        end.notBefore = u"y_s"_s;
        rt::GridColumn day = column(u"day"_s, u"Дата"_s);
        rt::GridColumn note = column(u"note"_s, u"Примечание"_s);
        note.maxLength = 5;
        return {total, start, end, day, note};
    }

    // Opens the editor of a cell, its text selected.
    QLineEdit* edit(int row, int column)
    {
        const QModelIndex index = grid->model()->index(row, column);
        grid->setFocus();
        grid->setCurrentIndex(index);
        grid->edit(index);
        QLineEdit* editor = openEditor();
        if (editor)
            editor->selectAll();
        return editor;
    }
    QLineEdit* openEditor() const
    {
        for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // Lets queued commits run and closed editors go.
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void type(QLineEdit* editor, const QString& text) { QTest::keyClicks(editor, text); }

    QVariant value(int row, const QString& column) const
    {
        return cells->value(row, cells->columnIndex(column));
    }

    test::ScopedWorkDir work;
    std::optional<test::EmptyDatabase> made;
    rt::Connection db;
    std::unique_ptr<rt::Dataset> cells;
    std::unique_ptr<rt::DataSource> source;
    std::unique_ptr<gridtest::GridWindow> host;
    rt::DBGrid* grid = nullptr;
    QLineEdit* other = nullptr;
};

// Number cells take digits only, store numbers as numbers, and refuse a value
// out of range or a start year after the end year with a message; the editor
// stays open until the value is corrected.
TEST_P(CellInputTest, NumberCellsTakeDigitsWithinTheirRangeAndInOrder)
{
    const struct {
        int row;
        int column;
        const char* typed;
        QString refusal; // empty: stored
        QVariant stored;
    } cases[] = {
        {0, 0, "abc12", {}, qlonglong(12)},         // was stored as the text 'abc12'
        {0, 0, "12345678", {}, qlonglong(1234567)}, // no more digits than the range holds
        {0, 0, "-5", {}, qlonglong(5)},             // no minus where the range starts at 0
        {0, 1, "999", u"Введите целое число от 1000 до 9999."_s, qlonglong(1935)},
        {0, 1, "1950", OrderMessage.arg(1950).arg(1940), qlonglong(1935)},
        {0, 2, "1930", OrderMessage.arg(1935).arg(1930), qlonglong(1940)},
        {0, 1, "1938", {}, qlonglong(1938)},
        {1, 1, "1950", {}, qlonglong(1950)}, // no end year: nothing to be in order with
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in column " + std::to_string(c.column));
        QLineEdit* editor = edit(c.row, c.column);
        ASSERT_NE(editor, nullptr);
        rt::DialogScript script;
        if (!c.refusal.isEmpty()) {
            script.answerMessage(rt::MsgButton::Ok);
            script.answerMessage(rt::MsgButton::Ok);
        }
        type(editor, QString::fromLatin1(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        const QString field = grid->columns().at(c.column).field;
        EXPECT_EQ(value(c.row, field), c.stored);
        EXPECT_EQ(rt::storageClass(value(c.row, field)), rt::StorageClass::Integer);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(script.messages().isEmpty());
            EXPECT_EQ(openEditor(), nullptr);
            continue;
        }
        ASSERT_EQ(script.messages().size(), 1);
        EXPECT_EQ(script.messages().first().caption, u"Внимание"_s);
        EXPECT_EQ(script.messages().first().text, c.refusal);
        ASSERT_EQ(openEditor(), editor) << "the editor stays open";
        // Tab does not leave it either; Esc drops the edit.
        QTest::keyClick(editor, Qt::Key_Tab);
        EXPECT_EQ(script.messages().size(), 2);
        EXPECT_EQ(openEditor(), editor);
        QTest::keyClick(editor, Qt::Key_Escape);
        settle();
        EXPECT_EQ(openEditor(), nullptr);
        EXPECT_EQ(value(c.row, field), c.stored);
    }
    // Text put in by code is refused by the model too.
    const QModelIndex total = grid->model()->index(0, 0);
    EXPECT_FALSE(grid->model()->setData(total, u"abc12"_s));
    EXPECT_EQ(value(0, u"total"_s), QVariant(qlonglong(5)));
}

// A date cell holds a real date or nothing: an impossible one is refused with
// "Неверная дата: …", the editor keeps the focus (a click on another row or
// the focus leaving the grid does not take it away) and nothing is stored.
TEST_P(CellInputTest, DateCellsRefuseImpossibleDatesAndKeepTheEditor)
{
    cells->moveTo(0);
    cells->edit();
    cells->setValue(u"total"_s, qlonglong(11)); // the row has a change pending
    QLineEdit* editor = edit(0, 3);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), u"15.01.2026"_s);
    rt::DialogScript script;
    for (int i = 0; i < 4; ++i)
        script.answerMessage(rt::MsgButton::Ok);

    type(editor, u"31.02.2026"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().first().text, u"Неверная дата: 31.02.2026"_s);
    EXPECT_EQ(openEditor(), editor);

    // A click on the other row: the row does not move, the editor takes the focus back.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, 0)).center());
    settle();
    EXPECT_EQ(cells->currentRow(), 0);
    EXPECT_EQ(openEditor(), editor);
    EXPECT_TRUE(editor->hasFocus());

    // The focus leaving the grid comes back too.
    other->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(script.messages().size(), 3);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(cells->state(), rt::DatasetState::Edit);
    EXPECT_EQ(value(0, u"day"_s), QVariant(u"2026-01-15"_s));
    EXPECT_EQ(script.messages().at(2).text, u"Неверная дата: 31.02.2026"_s);

    // Corrected, it is stored.
    editor->selectAll();
    type(editor, u"28.02.2026"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(openEditor(), nullptr);
    EXPECT_EQ(value(0, u"day"_s), QVariant(u"2026-02-28"_s));
    EXPECT_EQ(script.messages().size(), 3);
}

// Text cells take one line of at most the column's length; a paste cut to
// it is told.
TEST_P(CellInputTest, TextCellsTakeOneLineOfTheirLength)
{
    rt::DialogScript script;
    script.answerMessage(rt::MsgButton::Ok);
    QLineEdit* editor = edit(0, 4);
    ASSERT_NE(editor, nullptr);
    QGuiApplication::clipboard()->setText(u"a\tb\r\nc"_s + QChar(0));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(value(0, u"note"_s), QVariant(u"a b c"_s));
    EXPECT_TRUE(script.messages().isEmpty());

    editor = edit(0, 4);
    ASSERT_NE(editor, nullptr);
    QGuiApplication::clipboard()->setText(u"0123456789"_s);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(value(0, u"note"_s), QVariant(u"01234"_s));
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().first().text,
              u"Текст вставлен не полностью: в поле помещается не больше 5 знаков."_s);
}

TALVEN_ON_BOTH_ENGINES(CellInputTest);

} // namespace
