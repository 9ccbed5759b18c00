#include "ui/common/Command.h"

#include "data/DBModUnit.h"
#include "runtime/ui/Dialogs.h"
#include "support/ApplicationTitle.h"

#include <gtest/gtest.h>

#include <QAction>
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
