#include "ControlsFixture.h"

#include "runtime/widgets/controls/DBCheckBox.h"
#include "runtime/widgets/controls/DBEdit.h"
#include "runtime/widgets/controls/FieldLink.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

using rt::DatasetState;
using rt::StorageClass;

TEST_F(ControlsTest, EditShowsTheValueOfTheCurrentRow)
{
    const struct {
        QVariant value;
        QString shown;
    } cases[] = {
        {QVariant(), u""_s},
        {u"Архив"_s, u"Архив"_s},
        {QVariant(qlonglong(42)), u"42"_s},
        {QVariant(2.5), u"2.5"_s},
    };
    for (const auto& c : cases)
        row(u"name"_s, c.value);
    open();
    rt::DBEdit edit;
    edit.bind(src.get(), u"name"_s);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        ds->moveTo(i);
        EXPECT_EQ(edit.text(), cases[i].shown) << i;
    }
    EXPECT_EQ(ds->state(), DatasetState::Browse);
    EXPECT_FALSE(ds->isModified());
}

TEST_F(ControlsTest, TypingInAnEditWritesThroughAndClearingStoresNull)
{
    row(u"name"_s, u"old"_s);
    open();
    rt::DBEdit edit;
    edit.bind(src.get(), u"name"_s);
    QSignalSpy edited(&edit.link(), &rt::FieldLink::valueEdited);

    edit.selectAll();
    typeText(&edit, u"Фонд 1"_s);
    EXPECT_EQ(ds->state(), DatasetState::Edit);
    EXPECT_STORED(*ds, u"name"_s, u"Фонд 1"_s, StorageClass::Text);
    EXPECT_EQ(edit.text(), u"Фонд 1"_s);
    EXPECT_EQ(edited.count(), 6);

    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_STORED(*ds, u"name"_s, QVariant(), StorageClass::Null);

    edit.setEmptyIsNull(false);
    edit.setValue(u"x"_s);
    edit.setValue(QString());
    EXPECT_STORED(*ds, u"name"_s, u""_s, StorageClass::Text);
}

TEST_F(ControlsTest, ATextShownWithoutTheFocusReadsFromItsBeginning)
{
    row(u"name"_s, u"Управление архивами и делопроизводства области"_s);
    row(u"name"_s, u"Комитет по делам архивов при администрации района"_s);
    open();
    rt::DBEdit edit;
    edit.bind(src.get(), u"name"_s);
    EXPECT_EQ(edit.cursorPosition(), 0);
    ds->moveTo(1);
    EXPECT_EQ(edit.text(), u"Комитет по делам архивов при администрации района"_s);
    EXPECT_EQ(edit.cursorPosition(), 0);
    edit.setValue(u"Архивный отдел администрации городского округа"_s);
    EXPECT_EQ(edit.cursorPosition(), 0);
    // What the user types stays where it is typed.
    edit.end(false);
    typeText(&edit, u" 2"_s);
    EXPECT_EQ(edit.text(), u"Архивный отдел администрации городского округа 2"_s);
    EXPECT_EQ(edit.cursorPosition(), edit.text().size());
}

TEST_F(ControlsTest, EditButtonAndReadOnly)
{
    row(u"name"_s, u"01.02-7"_s);
    open();
    rt::DBEdit edit;
    edit.bind(src.get(), u"name"_s);
    edit.setReadOnly(true);
    EXPECT_FALSE(edit.isEditButtonVisible());
    edit.setEditButtonVisible(true);
    EXPECT_TRUE(edit.isEditButtonVisible());
    QSignalSpy clicked(&edit, &rt::DBEdit::editButtonClicked);
    edit.editButton()->trigger();
    EXPECT_EQ(clicked.count(), 1);

    typeText(&edit, u"zz"_s);
    EXPECT_EQ(edit.text(), u"01.02-7"_s);
    EXPECT_EQ(ds->state(), DatasetState::Browse);
}

TEST_F(ControlsTest, MemoTakesEnterAsANewLine)
{
    row(u"note"_s, QVariant());
    open();
    rt::DBMemo memo;
    memo.bind(src.get(), u"note"_s);
    EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_TRUE(memo.toPlainText().isEmpty());

    typeText(&memo, u"первая"_s);
    QTest::keyClick(&memo, Qt::Key_Return);
    typeText(&memo, u"вторая"_s);
    EXPECT_EQ(ds->state(), DatasetState::Edit);
    EXPECT_STORED(*ds, u"note"_s, u"первая\nвторая"_s, StorageClass::Text);
    ds->post();
    EXPECT_EQ(stored(u"note"_s), QVariant(u"первая\nвторая"_s));
}

TEST_F(ControlsTest, CheckBoxShowsOneAsCheckedAndAnythingElseUnchecked)
{
    const struct {
        QVariant value;
        bool checked;
    } cases[] = {
        {u"1"_s, true}, {u"0"_s, false}, {QVariant(), false}, {QVariant(qlonglong(1)), true}, {u"x"_s, false},
    };
    for (const auto& c : cases)
        row(u"flag"_s, c.value);
    open();
    rt::DBCheckBox box(u"Читальный зал"_s);
    box.bind(src.get(), u"flag"_s);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        ds->moveTo(i);
        EXPECT_EQ(box.isChecked(), cases[i].checked) << i;
    }
    EXPECT_EQ(ds->state(), DatasetState::Browse);
}

TEST_F(ControlsTest, CheckBoxStoresOneAndZeroAsText)
{
    row(u"flag"_s, QVariant());
    open();
    rt::DBCheckBox box;
    box.bind(src.get(), u"flag"_s);
    QSignalSpy edited(&box.link(), &rt::FieldLink::valueEdited);

    box.show();
    QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
    EXPECT_EQ(ds->state(), DatasetState::Edit);
    EXPECT_STORED(*ds, u"flag"_s, u"1"_s, StorageClass::Text);
    box.setChecked(false); // a window setting the box stores too
    EXPECT_STORED(*ds, u"flag"_s, u"0"_s, StorageClass::Text);
    EXPECT_EQ(edited.count(), 2);

    ds->cancel();
    ASSERT_FALSE(box.isChecked());
    box.store(false); // NULL shown unchecked becomes "0"
    EXPECT_STORED(*ds, u"flag"_s, u"0"_s, StorageClass::Text);
}

TEST_F(ControlsTest, CheckBoxWithOwnValues)
{
    row(u"code"_s, QVariant(qlonglong(5)));
    open();
    rt::DBCheckBox box;
    box.bind(src.get(), u"code"_s);
    box.setValues(QVariant(qlonglong(5)), QVariant(qlonglong(0)));
    EXPECT_TRUE(box.isChecked());
    box.setChecked(false);
    EXPECT_STORED(*ds, u"code"_s, qlonglong(0), StorageClass::Integer);
}
