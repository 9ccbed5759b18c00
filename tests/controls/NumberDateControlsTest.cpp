#include "ControlsFixture.h"

#include "runtime/widgets/controls/DBDateEdit.h"
#include "runtime/widgets/controls/DBNumberEdit.h"
#include "runtime/widgets/controls/FieldLink.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using rt::DatasetState;
using rt::StorageClass;

namespace {

QLineEdit* editorOf(QWidget* w)
{
    return w->findChild<QLineEdit*>();
}

} // namespace

TEST_F(ControlsTest, NumberEditShowsNumbersAndTheEmptyState)
{
    const struct {
        QVariant value;
        QString integer;
        QString real;
    } cases[] = {
        {QVariant(), u""_s, u""_s},
        {QVariant(qlonglong(5)), u"5"_s, u"5"_s},
        {QVariant(2.25), u"2"_s, u"2.25"_s},
        {u"17"_s, u"17"_s, u"17"_s},
        {u"abc"_s, u""_s, u""_s},
    };
    for (const auto& c : cases)
        row(u"area"_s, c.value);
    open();
    rt::DBNumberEdit whole;
    whole.bind(src.get(), u"area"_s);
    rt::DBNumberEdit real;
    real.setKind(rt::DBNumberEdit::Kind::Real);
    real.bind(src.get(), u"area"_s);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        ds->moveTo(i);
        EXPECT_EQ(editorOf(&whole)->text(), cases[i].integer) << i;
        EXPECT_EQ(editorOf(&real)->text(), cases[i].real) << i;
        EXPECT_EQ(whole.isEmpty(), cases[i].integer.isEmpty()) << i;
    }
    EXPECT_EQ(ds->state(), DatasetState::Browse);
}

TEST_F(ControlsTest, TypingANumberWritesThroughAndClearingStoresNull)
{
    row(u"amount"_s, QVariant(qlonglong(40)));
    open();
    rt::DBNumberEdit edit;
    edit.setRange(0, 100);
    edit.bind(src.get(), u"amount"_s);
    QSignalSpy edited(&edit.link(), &rt::FieldLink::valueEdited);

    edit.selectAll();
    typeText(&edit, u"75"_s);
    EXPECT_EQ(ds->state(), DatasetState::Edit);
    EXPECT_STORED(*ds, u"amount"_s, qlonglong(75), StorageClass::Integer);
    EXPECT_EQ(edited.count(), 2);

    typeText(&edit, u"0"_s); // 750 is beyond the range: held until editing finishes
    EXPECT_STORED(*ds, u"amount"_s, qlonglong(75), StorageClass::Integer);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(editorOf(&edit)->text(), u"100"_s);
    EXPECT_STORED(*ds, u"amount"_s, qlonglong(100), StorageClass::Integer);

    typeText(&edit, u"x"_s); // letters are refused
    EXPECT_EQ(editorOf(&edit)->text(), u"100"_s);

    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_TRUE(edit.isEmpty());
    EXPECT_STORED(*ds, u"amount"_s, QVariant(), StorageClass::Null);
}

TEST_F(ControlsTest, NumberEditStepsWithinTheRange)
{
    const struct {
        QVariant start;
        int steps;
        qlonglong expected;
    } cases[] = {
        {QVariant(qlonglong(40)), 1, 50},
        {QVariant(qlonglong(40)), -2, 20},
        {QVariant(qlonglong(95)), 1, 100},
        {QVariant(qlonglong(5)), -1, 0},
        {QVariant(), 1, 10},
    };
    for (const auto& c : cases)
        row(u"amount"_s, c.start);
    open();
    rt::DBNumberEdit edit;
    edit.setRange(0, 100);
    edit.setSingleStep(10);
    edit.bind(src.get(), u"amount"_s);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        ds->moveTo(i);
        edit.stepBy(cases[i].steps);
        EXPECT_STORED(*ds, u"amount"_s, cases[i].expected, StorageClass::Integer);
        EXPECT_EQ(ds->state(), DatasetState::Edit) << i;
        ds->post();
    }
    ds->moveTo(2);
    EXPECT_FALSE(edit.stepEnabled() & QAbstractSpinBox::StepUpEnabled);
    EXPECT_TRUE(edit.stepEnabled() & QAbstractSpinBox::StepDownEnabled);

    // The up key of the keyboard steps as the buttons do.
    ds->moveTo(0);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_STORED(*ds, u"amount"_s, qlonglong(60), StorageClass::Integer);
}

TEST_F(ControlsTest, RealNumberEditTakesCommaOrPoint)
{
    row(u"area"_s, QVariant());
    open();
    rt::DBNumberEdit edit;
    edit.setKind(rt::DBNumberEdit::Kind::Real);
    edit.setRange(0, 1e6);
    edit.bind(src.get(), u"area"_s);
    typeText(&edit, u"12,5"_s);
    EXPECT_STORED(*ds, u"area"_s, 12.5, StorageClass::Real);
    edit.selectAll();
    typeText(&edit, u"7.25"_s);
    EXPECT_STORED(*ds, u"area"_s, 7.25, StorageClass::Real);
}

TEST_F(ControlsTest, YearEditHoldsFourDigitsAndReportsFocus)
{
    row(u"year"_s, QVariant());
    open();
    auto* edit = new rt::DBYearEdit(host());
    auto* other = new QLineEdit(host());
    other->move(0, 50);
    edit->setMaximum(2024);
    edit->bind(src.get(), u"year"_s);
    // The window's focus handler fills an empty year (as a card does).
    QObject::connect(&edit->link(), &rt::FieldLink::entered, edit, [edit] {
        if (edit->isEmpty())
            edit->setValue(2024);
    });
    other->setFocus(); // the window gives the focus to the other edit first
    host()->show();
    host()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host()));
    QSignalSpy exited(&edit->link(), &rt::FieldLink::exited);
    edit->setFocus();
    EXPECT_EQ(ds->state(), DatasetState::Edit);
    EXPECT_STORED(*ds, u"year"_s, qlonglong(2024), StorageClass::Integer);

    edit->selectAll();
    typeText(edit, u"199912"_s);
    EXPECT_EQ(editorOf(edit)->text(), u"1999"_s);
    EXPECT_STORED(*ds, u"year"_s, qlonglong(1999), StorageClass::Integer);

    edit->selectAll();
    typeText(edit, u"3000"_s); // beyond the limit: brought to it on leaving
    other->setFocus();
    EXPECT_EQ(exited.count(), 1);
    EXPECT_STORED(*ds, u"year"_s, qlonglong(2024), StorageClass::Integer);
    EXPECT_EQ(editorOf(edit)->text(), u"2024"_s);

    const QColor pale(255, 255, 223);
    rt::setBackgroundColor(edit, pale);
    EXPECT_EQ(rt::backgroundColor(edit), pale);
    rt::setBackgroundColor(edit, QColor());
    EXPECT_EQ(rt::backgroundColor(edit), QApplication::palette(edit).color(QPalette::Base));
}

TEST_F(ControlsTest, DateEditReadsStoredTextsAndShowsDayMonthYear)
{
    const struct {
        QVariant value;
        QDate date;
    } cases[] = {
        {u"2024-03-05"_s, QDate(2024, 3, 5)},
        {u"1999-12-31 10:11:12"_s, QDate(1999, 12, 31)},
        {QVariant(), QDate()},
        {u"junk"_s, QDate()},
        {u"2023-02-30"_s, QDate()},
    };
    for (const auto& c : cases)
        row(u"day"_s, c.value);
    open();
    rt::DBDateEdit edit;
    edit.bind(src.get(), u"day"_s);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        ds->moveTo(i);
        EXPECT_EQ(edit.date(), cases[i].date) << i;
        EXPECT_EQ(edit.isEmpty(), !cases[i].date.isValid()) << i;
        EXPECT_EQ(edit.displayText(),
                  cases[i].date.isValid() ? cases[i].date.toString(u"dd.MM.yyyy"_s) : u"__.__.____"_s)
            << i;
    }
    EXPECT_EQ(ds->state(), DatasetState::Browse);
}

TEST_F(ControlsTest, DateEditStoresIsoTextAndNullWhenCleared)
{
    row(u"day"_s, u"2024-03-05"_s);
    open();
    rt::DBDateEdit edit;
    edit.bind(src.get(), u"day"_s);

    edit.selectAll();
    typeText(&edit, u"0102202"_s); // incomplete: nothing stored yet
    EXPECT_STORED(*ds, u"day"_s, u"2024-03-05"_s, StorageClass::Text);
    typeText(&edit, u"3"_s);
    EXPECT_EQ(ds->state(), DatasetState::Edit);
    EXPECT_STORED(*ds, u"day"_s, u"2023-02-01"_s, StorageClass::Text);

    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_TRUE(edit.isEmpty());
    EXPECT_STORED(*ds, u"day"_s, QVariant(), StorageClass::Null);
}

TEST_F(ControlsTest, DateEditCalendarChoosesADay)
{
    row(u"day"_s, QVariant());
    open();
    auto* edit = new rt::DBDateEdit(host());
    edit->bind(src.get(), u"day"_s);
    host()->show();

    edit->calendarButton()->trigger();
    ASSERT_TRUE(edit->isCalendarVisible());
    EXPECT_EQ(edit->calendar()->selectedDate(), QDate::currentDate());
    Q_EMIT edit->calendar()->activated(QDate(2020, 6, 15)); // the user picks a day
    EXPECT_FALSE(edit->isCalendarVisible());
    EXPECT_EQ(edit->text(), u"15.06.2020"_s);
    EXPECT_STORED(*ds, u"day"_s, u"2020-06-15"_s, StorageClass::Text);
    EXPECT_EQ(ds->state(), DatasetState::Edit);
}
