#pragma once

// Giving a command as the user does. A command that opens a modal window runs
// once the event that gave it has returned (ui::connectModalCommand); these
// give the command and then run what it queued, so that a test reads on as
// the user sees it: the command has run, its window has come and gone.

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>

namespace test {

// Runs the calls queued so far (and none queued while they run).
inline void runQueuedCommands()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

inline void trigger(QAction* action)
{
    action->trigger();
    runQueuedCommands();
}

inline void click(QAbstractButton* button)
{
    button->click();
    runQueuedCommands();
}

// A key pressed on a widget (a shortcut of a command among them).
inline void keyClick(QWidget* widget, Qt::Key key)
{
    QTest::keyClick(widget, key);
    runQueuedCommands();
}

} // namespace test
