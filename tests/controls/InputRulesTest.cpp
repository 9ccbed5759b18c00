// What the edit controls take: real dates only, one line in one-line texts,
// the limit of each field with a word when a paste is cut.
#include "ControlsFixture.h"

#include "runtime/ui/Dialogs.h"
#include "runtime/widgets/controls/DBComboBox.h"
#include "runtime/widgets/controls/DBDateEdit.h"
#include "runtime/widgets/controls/DBEdit.h"
#include "runtime/widgets/controls/FieldLink.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using rt::DatasetState;
using rt::StorageClass;

namespace {

void paste(QWidget* w, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

// Typing over a stored date never stores the new day with the old month and
// year: an impossible date is refused with a message (Enter or leaving the
// edit), the focus stays and nothing is stored; a real date is stored.
TEST_F(ControlsTest, ADateEditHoldsARealDateOrNothing)
{
    const struct {
        const char* stored;
        const char* typed;  // digits over the whole edit
        const char* result; // stored afterwards; null: refused, the old value stays
    } cases[] = {
        {"2001-03-15", "31022020", nullptr}, // was stored as 2001-03-31
        {"2017-11-15", "31022020", nullptr}, // was stored as 2017-01-31 (typed over 15.11.2017)
        {"2020-05-10", "29022021", nullptr}, // was stored as 2020-02-29
        {"2019-02-09", "00002020", nullptr}, // was stored as 2020-02-09
        {"2020-12-01", "15132020", nullptr}, // was stored as 2020-12-15
        {"2020-12-01", "150320", nullptr},   // incomplete
        {"2001-03-15", "29022024", "2024-02-29"}, {"2001-03-15", "01022023", "2023-02-01"},
    };
    for (const auto& c : cases) {
        ds->close();
        db.exec(u"DELETE FROM things"_s);
        row(u"day"_s, QString::fromLatin1(c.stored));
        open();
        auto* date = new rt::DBDateEdit(host());
        auto* other = new QLineEdit(host());
        other->move(0, 40);
        date->bind(src.get(), u"day"_s);
        host()->show();
        date->show();
        other->show();
        host()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host()));
        const QString typed = QString::fromLatin1(c.typed);

        for (const bool byEnter : {true, false}) {
            SCOPED_TRACE(std::string(c.stored) + " <- " + c.typed + (byEnter ? " Enter" : " leaving"));
            ds->cancel();
            date->setFocus();
            date->selectAll();
            rt::DialogScript script;
            if (!c.result)
                script.answerMessage(rt::MsgButton::Ok);
            typeText(date, typed);
            if (byEnter)
                QTest::keyClick(date, Qt::Key_Return);
            else
                other->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            if (c.result) {
                EXPECT_STORED(*ds, u"day"_s, QString::fromLatin1(c.result), StorageClass::Text);
                EXPECT_TRUE(script.messages().isEmpty());
                continue;
            }
            EXPECT_STORED(*ds, u"day"_s, QString::fromLatin1(c.stored), StorageClass::Text);
            ASSERT_EQ(script.messages().size(), 1);
            EXPECT_EQ(script.messages().first().caption, u"Внимание"_s);
            EXPECT_EQ(script.messages().first().text, u"Неверная дата: "_s + date->text());
            EXPECT_TRUE(date->hasFocus()) << "the focus stays in the edit";
            EXPECT_TRUE(date->holdsInvalidDate());
            EXPECT_TRUE(script.unanswered().isEmpty());
        }
        // Esc puts the stored date back; clearing stores NULL.
        if (!c.result) {
            QTest::keyClick(date, Qt::Key_Escape);
            EXPECT_EQ(date->date(), rt::DBDateEdit::toDate(QString::fromLatin1(c.stored)));
            EXPECT_FALSE(date->holdsInvalidDate());
        }
        date->selectAll();
        QTest::keyClick(date, Qt::Key_Delete);
        EXPECT_STORED(*ds, u"day"_s, QVariant(), StorageClass::Null);
        delete date;
        delete other;
    }
}

// One-line fields store one line: tabs and line breaks become spaces, other
// control characters and NUL are dropped, whether pasted or typed; a memo
// keeps its line breaks and drops NUL.
TEST_F(ControlsTest, OneLineFieldsStoreOneLineAndMemosDropNul)
{
    row(u"name"_s, u"x"_s);
    open();
    auto* edit = new rt::DBEdit(host());
    edit->bind(src.get(), u"name"_s);
    auto* combo = new rt::DBComboBox(host());
    combo->move(0, 40);
    combo->bind(src.get(), u"note"_s);
    auto* memo = new rt::DBMemo(host());
    memo->move(0, 80);
    memo->bind(src.get(), u"flag"_s);
    host()->show();

    const QString raw = u"a\tb\r\nc\nd\re\u0001f"_s + QChar(0) + u"g\u2028h"_s;
    const struct {
        QWidget* control;
        const char* column;
        QString expected;
    } cases[] = {
        {edit, "name", u"a b c d efg h"_s},
        {combo->lineEdit(), "note", u"a b c d efg h"_s},
        {memo, "flag", u"a\tb\nc\nd\ne\u0001fg\nh"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const QString column = QString::fromLatin1(c.column);
        c.control->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(c.control))
            line->selectAll();
        else
            memo->selectAll();
        paste(c.control, raw);
        const QString text = rt::asText(ds->value(column));
        // A memo's lines read back with LF, whatever the break pasted.
        EXPECT_EQ(text, c.expected);
        EXPECT_FALSE(text.contains(QChar(0)));
    }

    // Typed characters go the same way (an input method may send several).
    edit->setFocus();
    edit->selectAll();
    typeText(edit, u"p"_s);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, u"q\tr\u0000s"_s);
    QApplication::sendEvent(edit, &typed);
    EXPECT_EQ(ds->value(u"name"_s), QVariant(u"pq rs"_s));
    EXPECT_EQ(edit->text(), u"pq rs"_s);
}

// A paste longer than the field's limit keeps what fits and says so; a field
// without a limit takes more than Qt's default 32,767 characters.
TEST_F(ControlsTest, APasteCutToTheFieldsLimitIsTold)
{
    row(u"name"_s, u"abc"_s);
    open();
    auto* edit = new rt::DBEdit(host());
    edit->setAccessibleName(u"Наименование"_s);
    edit->setTextLimit(10);
    edit->bind(src.get(), u"name"_s);
    auto* free = new rt::DBEdit(host());
    free->move(0, 40);
    free->bind(src.get(), u"note"_s);
    host()->show();

    rt::DialogScript script;
    script.answerMessage(rt::MsgButton::Ok);
    edit->setFocus();
    edit->setCursorPosition(3);
    paste(edit, u"0123456789"_s);
    EXPECT_EQ(ds->value(u"name"_s), QVariant(u"abc0123456"_s));
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().first().caption, u"Внимание"_s);
    EXPECT_EQ(script.messages().first().icon, rt::MsgIcon::Warning);
    EXPECT_EQ(script.messages().first().text,
              u"Текст вставлен не полностью: в поле «Наименование» помещается не больше 10 знаков."_s);

    // Within the limit: no word; typing past it adds nothing, silently.
    edit->selectAll();
    paste(edit, u"0123456789"_s);
    typeText(edit, u"x"_s);
    EXPECT_EQ(ds->value(u"name"_s), QVariant(u"0123456789"_s));
    EXPECT_EQ(script.messages().size(), 1);

    // A stored text longer than the limit is shown whole and can be shortened.
    ds->setValue(u"name"_s, u"ABCDEFGHIJKLMNO"_s);
    EXPECT_EQ(edit->text(), u"ABCDEFGHIJKLMNO"_s);

    const QString big(40000, u'ж');
    free->setFocus();
    paste(free, big);
    EXPECT_EQ(rt::asText(ds->value(u"note"_s)).size(), 40000);
    EXPECT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.unanswered().isEmpty());
}
