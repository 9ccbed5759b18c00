#include "ui/common/Command.h"

#include "data/DBModUnit.h"
#include "runtime/ui/Dialogs.h"
#include "support/ApplicationTitle.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QTreeWidget>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using rt::DialogScript;
using rt::MsgButton;
using rt::MsgIcon;

namespace {

class CommandTest : public ::testing::Test {
    test::ApplicationTitle title_;
};

// A window with a handler member of each shape the windows use.
class Window : public QWidget {
public:
    int plain = 0;
    QTreeWidgetItem* expanded = nullptr;
    void onPlain() { ++plain; }
    void onExpanded(QTreeWidgetItem* node) { expanded = node; }
};

} // namespace

TEST_F(CommandTest, LimitsWarnAndOtherErrorsGoToTheGeneralDisplay)
{
    const struct {
        const char* name;
        std::function<void()> body;
        QString caption;
        QString text;
        MsgIcon icon;
    } cases[] = {
        {"limit", [] { throw LimitError(u"Номера исчерпаны."_s); }, u"Внимание"_s, u"Номера исчерпаны."_s,
         MsgIcon::Warning},
        {"database", [] { throw rt::DbError(u"database is locked"_s); }, u"Тальвен"_s,
         u"database is locked."_s, MsgIcon::Error},
        {"std", [] { throw std::runtime_error("Файл не найден."); }, u"Тальвен"_s, u"Файл не найден."_s,
         MsgIcon::Error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window window;
        DialogScript script;
        script.answerMessage(MsgButton::Ok);
        bool after = false;
        EXPECT_FALSE(ui::runCommand(&window, [&] {
            c.body();
            after = true;
        }));
        EXPECT_FALSE(after);
        ASSERT_EQ(script.messages().size(), 1);
        const rt::ShownMessage& m = script.messages().constFirst();
        EXPECT_EQ(m.caption, c.caption);
        EXPECT_EQ(m.text, c.text);
        EXPECT_EQ(m.icon, c.icon);
        EXPECT_EQ(m.buttons, rt::MsgButtons(MsgButton::Ok));
    }
}

TEST_F(CommandTest, CompletedBodyShowsNothing)
{
    Window window;
    DialogScript script;
    EXPECT_TRUE(ui::runCommand(&window, [] {}));
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_TRUE(script.unanswered().isEmpty());
}

TEST_F(CommandTest, ConnectedHandlersTakeAllTheSignalsArgumentsOrNone)
{
    Window window;
    QAction action;
    QTreeWidget tree;
    auto* node = new QTreeWidgetItem(&tree, QStringList{u"Все отрасли"_s});
    new QTreeWidgetItem(node, QStringList{u"01. Промышленность"_s});
    QPoint seen;

    ui::connectCommand(&action, &QAction::triggered, &window, &Window::onPlain);
    ui::connectCommand(&tree, &QTreeWidget::itemExpanded, &window, &Window::onExpanded);
    ui::connectCommand(&tree, &QWidget::customContextMenuRequested, &window,
                       [&](const QPoint& pos) { seen = pos; });
    action.trigger();
    node->setExpanded(true);
    Q_EMIT tree.customContextMenuRequested(QPoint(3, 4));

    EXPECT_EQ(window.plain, 1);
    EXPECT_EQ(window.expanded, node);
    EXPECT_EQ(seen, QPoint(3, 4));
}

TEST_F(CommandTest, NoErrorLeavesAConnectedHandler)
{
    Window window;
    QAction action;
    ui::connectCommand(&action, &QAction::triggered, &window, [] { throw LimitError(u"Нельзя."_s); });
    DialogScript script;
    script.answerMessage(MsgButton::Ok);
    EXPECT_NO_THROW(action.trigger());
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().constFirst().caption, u"Внимание"_s);

    // The connection ends with its window.
    QAction other;
    auto* shortLived = new Window;
    int calls = 0;
    ui::connectCommand(&other, &QAction::triggered, shortLived, [&] { ++calls; });
    delete shortLived;
    other.trigger();
    EXPECT_EQ(calls, 0);
}

// A command that opens a modal window runs once the signal that gave it has
// returned, with the signal's arguments, under the same guard.
TEST_F(CommandTest, AModalCommandRunsAfterTheSignalReturns)
{
    Window window;
    QAction action;
    QTreeWidget tree;
    QPoint seen;
    ui::connectModalCommand(&action, &QAction::triggered, &window, &Window::onPlain);
    ui::connectModalCommand(&tree, &QWidget::customContextMenuRequested, &window,
                            [&](const QPoint& pos) { seen = pos; });
    action.trigger();
    Q_EMIT tree.customContextMenuRequested(QPoint(3, 4));
    EXPECT_EQ(window.plain, 0);
    EXPECT_EQ(seen, QPoint());
    QCoreApplication::processEvents();
    EXPECT_EQ(window.plain, 1);
    EXPECT_EQ(seen, QPoint(3, 4));

    QAction failing;
    ui::connectModalCommand(&failing, &QAction::triggered, &window, [] { throw LimitError(u"Нельзя."_s); });
    DialogScript script;
    script.answerMessage(MsgButton::Ok);
    failing.trigger();
    EXPECT_NO_THROW(QCoreApplication::processEvents());
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().constFirst().caption, u"Внимание"_s);
}

// A queued command is dropped when its window is gone by the time it would
// run, or when a modal window other than its own blocks it then (a second
// press queued before the first one's window opened).
TEST_F(CommandTest, AQueuedCommandOfAGoneOrBlockedWindowDoesNotRun)
{
    int calls = 0;
    auto* shortLived = new Window;
    ui::queueCommand(shortLived, [&] { ++calls; });
    delete shortLived;
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);

    Window main;
    QDialog dialog;
    dialog.setModal(true);
    auto* inDialog = new QWidget(&dialog);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    QStringList ran;
    ui::queueCommand(&main, [&] { ran << u"main"_s; });
    ui::queueCommand(&dialog, [&] { ran << u"dialog"_s; });
    ui::queueCommand(inDialog, [&] { ran << u"in dialog"_s; });
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (QStringList{u"dialog"_s, u"in dialog"_s}));
    dialog.hide();
    ui::queueCommand(&main, [&] { ran << u"main"_s; });
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.size(), 3);
}
