// Focus passing through a number or date edit with nothing typed writes nothing.
#include "ControlsFixture.h"

#include "runtime/ui/Dialogs.h"
#include "runtime/widgets/controls/DBDateEdit.h"
#include "runtime/widgets/controls/DBNumberEdit.h"

#include <QLineEdit>
#include <QTest>

using rt::DatasetState;

namespace {

// Gives the focus to the control and takes it away again, typing nothing.
void passFocusThrough(QWidget* control, QWidget* other)
{
    control->setFocus();
    QApplication::processEvents();
    other->setFocus();
    QApplication::processEvents();
}

} // namespace

// Focus passing through a bound number or date edit over an empty list must not
// start a new row: the row would be posted as soon as the list moves.
TEST_F(ControlsTest, FocusThroughAnEmptyListAddsNoRow)
{
    open();
    ASSERT_EQ(ds->recordCount(), 0);
    auto* date = new rt::DBDateEdit(host());
    auto* year = new rt::DBYearEdit(host());
    auto* other = new QLineEdit(host());
    year->move(0, 40);
    other->move(0, 80);
    date->bind(src.get(), u"day"_s);
    year->bind(src.get(), u"year"_s);
    host()->show();
    host()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host()));

    passFocusThrough(date, other);
    passFocusThrough(year, other);
    EXPECT_EQ(ds->state(), DatasetState::Browse);
    EXPECT_EQ(ds->recordCount(), 0);
    ds->refresh(); // settles a pending row: a changed new one is posted
    rt::Statement st(db, u"SELECT count(*) FROM things"_s);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.int64(0), 0) << "a row nobody typed was stored";
}

// Focus passing through must leave a stored value alone, also one the control
// cannot show in its own form.
TEST_F(ControlsTest, FocusThroughKeepsTheStoredValue)
{
    const struct {
        const char* column;
        QVariant value;
    } cases[] = {
        {"day", u"junk"_s},                // not a date: shown blank
        {"day", u"1999-12-31 10:11:12"_s}, // a date with a time of day
        {"year", 2001.6},                  // a real number in a whole-number edit
        {"year", qlonglong(12345)},        // beyond the year edit's range
    };
    auto* date = new rt::DBDateEdit(host());
    auto* year = new rt::DBYearEdit(host());
    auto* other = new QLineEdit(host());
    year->move(0, 40);
    other->move(0, 80);
    for (const auto& c : cases) {
        db.exec(u"DELETE FROM things"_s);
        row(QString::fromLatin1(c.column), c.value);
        ds->close();
        open();
        date->bind(src.get(), u"day"_s);
        year->bind(src.get(), u"year"_s);
        host()->show();
        host()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host()));
        passFocusThrough(QString::fromLatin1(c.column) == u"day"_s ? static_cast<QWidget*>(date) : year,
                         other);
        EXPECT_EQ(ds->state(), DatasetState::Browse) << c.column << " " << qPrintable(c.value.toString());
        EXPECT_EQ(ds->value(QString::fromLatin1(c.column)), c.value) << c.column;
    }
}

// Leaving a date edit whose list is closed must not raise an error box.
TEST_F(ControlsTest, LeavingADateEditOfAClosedListShowsNoError)
{
    row(u"day"_s, u"2024-03-05"_s);
    open();
    auto* date = new rt::DBDateEdit(host());
    auto* other = new QLineEdit(host());
    other->move(0, 80);
    date->bind(src.get(), u"day"_s);
    host()->show();
    host()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host()));
    date->setFocus();
    QApplication::processEvents();
    ds->close(); // e.g. the tab of its list was left
    rt::DialogScript script;
    other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(script.messages().isEmpty())
        << (script.messages().isEmpty() ? "" : qPrintable(script.messages().first().text));
}
