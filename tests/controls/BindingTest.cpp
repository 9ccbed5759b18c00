#include "ControlsFixture.h"

#include "runtime/ui/Dialogs.h"
#include "runtime/widgets/controls/DBCheckBox.h"
#include "runtime/widgets/controls/DBCodeCombo.h"
#include "runtime/widgets/controls/DBDateEdit.h"
#include "runtime/widgets/controls/DBEdit.h"
#include "runtime/widgets/controls/DBLookupCombo.h"
#include "runtime/widgets/controls/DBNumberEdit.h"
#include "runtime/widgets/controls/FieldLink.h"
#include "runtime/widgets/controls/FocusWatch.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using rt::DatasetState;

namespace {

// One control of every kind bound to the things table, and what each shows.
struct AllControls {
    rt::DBEdit name;
    rt::DBMemo note;
    rt::DBCheckBox flag;
    rt::DBCodeCombo code;
    rt::DBLookupCombo person;
    rt::DBNumberEdit amount;
    rt::DBYearEdit year;
    rt::DBDateEdit day;

    AllControls(rt::DataSource* src, rt::DataSource* people)
    {
        name.bind(src, u"name"_s);
        note.bind(src, u"note"_s);
        flag.bind(src, u"flag"_s);
        code.setItems({{1, u"один"_s}, {2, u"два"_s}});
        code.bind(src, u"code"_s);
        person.setList(people, u"id"_s, u"name"_s);
        person.bind(src, u"person"_s);
        amount.bind(src, u"amount"_s);
        year.bind(src, u"year"_s);
        day.bind(src, u"day"_s);
    }

    QStringList shown() const
    {
        return {name.text(),
                note.toPlainText(),
                flag.isChecked() ? u"on"_s : u"off"_s,
                code.currentText(),
                person.currentText(),
                amount.value().toString(),
                year.value().toString(),
                day.date().toString(u"yyyy-MM-dd"_s)};
    }
};

const QStringList firstRow = {u"Архив"_s,  u"заметка"_s, u"on"_s,   u"два"_s,
                              u"Петров"_s, u"12"_s,      u"2001"_s, u"2020-01-02"_s};
const QStringList secondRow = {u"Музей"_s, u""_s, u"off"_s, u"один"_s, u""_s, u""_s, u"1999"_s, u""_s};
const QStringList emptyRow = {u""_s, u""_s, u"off"_s, u""_s, u""_s, u""_s, u""_s, u""_s};

} // namespace

class BindingTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        db.exec(u"INSERT INTO people (id, name) VALUES (3, 'Петров')"_s);
        db.exec(u"INSERT INTO things (name, note, flag, code, person, amount, year, day) VALUES"
                " ('Архив', 'заметка', '1', 2, 3, 12, 2001, '2020-01-02'),"
                " ('Музей', NULL, '0', 1, NULL, NULL, 1999, NULL)"_s);
        people.open();
        open();
    }
    rt::Dataset people{db, u"SELECT id, name FROM people"_s};
    rt::DataSource peopleSrc{&people};
};

TEST_F(BindingTest, ControlsFollowTheCurrentRowWithoutWritingBack)
{
    AllControls c(src.get(), &peopleSrc);
    EXPECT_EQ(c.shown(), firstRow);
    ds->next();
    EXPECT_EQ(c.shown(), secondRow);
    ds->first();
    EXPECT_EQ(c.shown(), firstRow);
    ds->refresh();
    EXPECT_EQ(c.shown(), firstRow);
    EXPECT_EQ(ds->state(), DatasetState::Browse);
    EXPECT_FALSE(ds->isModified());

    ds->close();
    EXPECT_EQ(c.shown(), emptyRow);
    ds->open();
    EXPECT_EQ(c.shown(), firstRow);
    ds->setFilter(u"id = 0"_s); // no row at all
    EXPECT_EQ(c.shown(), emptyRow);
    EXPECT_EQ(ds->state(), DatasetState::Browse);
}

TEST_F(BindingTest, ControlsShowValuesSetByCode)
{
    AllControls c(src.get(), &peopleSrc);
    ds->setValue(u"name"_s, u"Новое"_s);
    ds->setValue(u"code"_s, qlonglong(1));
    ds->setValue(u"day"_s, QDate(2021, 5, 6));
    EXPECT_EQ(c.name.text(), u"Новое"_s);
    EXPECT_EQ(c.code.currentText(), u"один"_s);
    EXPECT_EQ(c.day.text(), u"06.05.2021"_s);
    ds->cancel();
    EXPECT_EQ(c.shown(), firstRow);
}

TEST_F(BindingTest, DisabledSourceStopsFollowingAndEnablingRefreshes)
{
    AllControls c(src.get(), &peopleSrc);
    {
        rt::DisabledSource off(*src);
        ds->next();
        EXPECT_EQ(c.shown(), firstRow);
        ds->setValue(u"name"_s, u"Другое"_s);
        EXPECT_EQ(c.name.text(), u"Архив"_s);
        ds->cancel();
    }
    EXPECT_EQ(c.shown(), secondRow);
    EXPECT_EQ(ds->state(), DatasetState::Browse);
}

TEST_F(BindingTest, TwoControlsOnOneColumnStayTogether)
{
    rt::DBEdit first;
    rt::DBEdit second;
    first.bind(src.get(), u"name"_s);
    second.bind(src.get(), u"name"_s);
    first.setCursorPosition(5);
    typeText(&first, u" 2"_s);
    EXPECT_EQ(first.text(), u"Архив 2"_s);
    EXPECT_EQ(first.cursorPosition(), 7); // the dataset's echo does not reset the typing
    EXPECT_EQ(second.text(), u"Архив 2"_s);
}

TEST_F(BindingTest, ReplacingTheDatasetOfTheSourceRebinds)
{
    rt::DBEdit edit;
    edit.bind(src.get(), u"name"_s);
    rt::Dataset other(db, u"SELECT * FROM things WHERE id = 2"_s);
    other.open();
    src->setDataset(&other);
    EXPECT_EQ(edit.text(), u"Музей"_s);
    ds->next();
    ds->first();
    EXPECT_EQ(edit.text(), u"Музей"_s);
    edit.end(false); // the user types after the name
    typeText(&edit, u"!"_s);
    EXPECT_EQ(other.value(u"name"_s), QVariant(u"Музей!"_s));
    EXPECT_EQ(ds->state(), DatasetState::Browse);
}

TEST_F(BindingTest, AWriteTheDatasetRefusesIsShownAndTheValueComesBack)
{
    rt::DBEdit edit;
    edit.bind(src.get(), u"name"_s);
    ds->close();
    rt::DialogScript script;
    script.answerMessage(rt::MsgButton::Ok);
    typeText(&edit, u"x"_s);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().front().icon, rt::MsgIcon::Error);
    EXPECT_FALSE(script.messages().front().text.isEmpty());
    EXPECT_EQ(edit.text(), u""_s);
    EXPECT_EQ(script.pendingAnswers(), 0);
}

TEST_F(BindingTest, UnboundControlKeepsItsValue)
{
    rt::DBNumberEdit edit;
    edit.setRange(1, 15);
    edit.setValue(20);
    EXPECT_EQ(edit.value(), QVariant(qlonglong(15)));
    edit.bind(src.get(), u"amount"_s);
    EXPECT_EQ(edit.value(), QVariant(qlonglong(12)));
    edit.bind(nullptr, QString());
    edit.setValue(3); // shown only
    EXPECT_EQ(edit.value(), QVariant(qlonglong(3)));
    EXPECT_EQ(ds->value(u"amount"_s), QVariant(qlonglong(12)));
    EXPECT_EQ(ds->state(), DatasetState::Browse);
}

TEST_F(BindingTest, FocusWatchReportsEnteringAndLeavingAGroup)
{
    auto* group = new QGroupBox(host());
    auto* a = new rt::DBCheckBox(u"a"_s, group);
    auto* b = new rt::DBCheckBox(u"b"_s, group);
    b->move(0, 30);
    auto* outside = new rt::DBEdit(host());
    outside->move(0, 120);
    rt::FocusWatch watch(group);
    QSignalSpy entered(&watch, &rt::FocusWatch::entered);
    QSignalSpy exited(&watch, &rt::FocusWatch::exited);
    QSignalSpy boxEntered(&a->link(), &rt::FieldLink::entered);
    host()->show();
    host()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host()));
    outside->setFocus();
    entered.clear();
    exited.clear();
    boxEntered.clear();

    a->setFocus();
    b->setFocus();
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(exited.count(), 0);
    EXPECT_EQ(boxEntered.count(), 1);
    outside->setFocus();
    EXPECT_EQ(exited.count(), 1);
}

// Every control is a DataControl: its link is found from the widget alone,
// binds it, and tells a value shown and the focus entering and leaving it.
TEST_F(BindingTest, EveryControlTellsThroughTheLinkItsFormFinds)
{
    AllControls c(src.get(), &peopleSrc);
    auto* window = host();
    auto* other = new QLineEdit(window);
    const QList<QWidget*> controls = {&c.name,   &c.note,   &c.flag, &c.code,
                                      &c.person, &c.amount, &c.year, &c.day};
    const QStringList fields = {u"name"_s,   u"note"_s,   u"flag"_s, u"code"_s,
                                u"person"_s, u"amount"_s, u"year"_s, u"day"_s};
    // The controls stand in the window while the test runs, and leave it
    // before it goes (they belong to AllControls).
    struct Guests {
        QList<QWidget*> widgets;
        ~Guests()
        {
            for (QWidget* w : std::as_const(widgets))
                w->setParent(nullptr);
        }
    } guests{controls};
    for (QWidget* w : controls)
        w->setParent(window);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    for (qsizetype i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(fields.at(i).toStdString());
        rt::FieldLink* link = rt::FieldLink::of(controls.at(i));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->field(), fields.at(i));
        QSignalSpy changed(link, &rt::FieldLink::valueChanged);
        QSignalSpy entered(link, &rt::FieldLink::entered);
        QSignalSpy exited(link, &rt::FieldLink::exited);
        ds->next(); // another value to show
        ds->first();
        EXPECT_EQ(changed.count(), 2);
        controls.at(i)->setFocus();
        other->setFocus();
        EXPECT_EQ(entered.count(), 1);
        EXPECT_EQ(exited.count(), 1);
    }
    EXPECT_EQ(ds->state(), DatasetState::Browse);
    EXPECT_EQ(rt::FieldLink::of(other), nullptr);
}
