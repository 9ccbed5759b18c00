// A note in the status bar: follows the one still shown, is cut to the room
// it has and kept whole for the tooltip and assistive technology, and goes
// after its time.

#include "runtime/ui/StatusNote.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(StatusNote, ANarrowNoteIsCutAndKeptWholeForReading)
{
    rt::StatusNote note;
    note.resize(2000, 20);
    note.show();
    note.add(u"Журнал изменений не ведётся"_s, 60000);
    note.add(u"Автоматическая резервная копия: talven-2026-12-26.sql"_s, 60000);
    const QString whole =
        u"Журнал изменений не ведётся   •   Автоматическая резервная копия: talven-2026-12-26.sql"_s;
    EXPECT_EQ(note.note(), whole);
    EXPECT_EQ(note.text(), whole);

    note.resize(note.fontMetrics().horizontalAdvance(whole) / 2, 20);
    QCoreApplication::processEvents();
    EXPECT_TRUE(note.text().endsWith(u'…')) << note.text().toStdString();
    EXPECT_TRUE(whole.startsWith(note.text().chopped(1))) << note.text().toStdString();
    EXPECT_EQ(note.toolTip(), whole);
    EXPECT_EQ(note.accessibleName(), whole);
}

TEST(StatusNote, GoesAfterTheTimeOfTheLastNote)
{
    rt::StatusNote note;
    note.add(u"первая"_s, 50);
    note.add(u"вторая"_s, 60000);
    QTest::qWait(300);
    EXPECT_EQ(note.note(), u"первая   •   вторая"_s);

    note.add(u"третья"_s, 50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return note.note().isEmpty(); }, 5000));
    EXPECT_EQ(note.text(), QString());
    EXPECT_EQ(note.accessibleName(), QString());
    note.add(u"четвёртая"_s, 60000);
    EXPECT_EQ(note.note(), u"четвёртая"_s);
}

} // namespace
