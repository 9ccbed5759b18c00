// The help window: topics by number, links, contents, index, search, one window.
#include "HelpFixture.h"

#include "runtime/help/HelpWindow.h"
#include "runtime/help/HtmlHelp.h"
#include "runtime/ui/Dialogs.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using rt::help::HelpCommand;
using rt::help::HelpWindow;
using rt::help::htmlHelp;

namespace {

int helpWindows()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<HelpWindow*>(w) != nullptr;
    return n;
}

class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.openFile(moved.path())) << window.error().toStdString(); }

    test::MovedHelpFile moved;
    HelpWindow window;
};

TEST_F(HelpWindowTest, ShowsTheTopicOfEachContextNumberAndTheStartTopicForAnUnknownOne)
{
    for (const test::ContextTopic& c : test::ProgramContexts) {
        window.showContext(c.number);
        EXPECT_EQ(window.currentTopic(), QString::fromUtf8(c.topic)) << c.number;
        EXPECT_TRUE(window.browser->toPlainText().contains(QString::fromUtf8(c.title))) << c.number;
    }
    window.showContext(4242);
    EXPECT_EQ(window.currentTopic(), u"/topics/start.htm"_s);
    EXPECT_EQ(window.windowTitle(), u"Справка программы «Тальвен»"_s);
}

TEST_F(HelpWindowTest, FollowsLinksBetweenTopicsAndGoesBack)
{
    window.showContext(1110);
    Q_EMIT window.browser->anchorClicked(QUrl(u"card.htm"_s));
    EXPECT_EQ(window.currentTopic(), u"/topics/card.htm"_s);
    // The contents entry of the topic shown is the current one.
    ASSERT_NE(window.tvContents->currentItem(), nullptr);
    EXPECT_EQ(window.tvContents->currentItem()->text(0), u"Карточка организации"_s);
    ASSERT_TRUE(window.btnBack->isEnabled());
    window.btnBack->click();
    EXPECT_EQ(window.currentTopic(), u"/topics/card-documents.htm"_s);
    // Links leading out of the file go to the desktop, not into the window.
    Q_EMIT window.browser->anchorClicked(QUrl(u"javascript:alert(1)"_s));
    EXPECT_EQ(window.currentTopic(), u"/topics/card-documents.htm"_s);
}

TEST_F(HelpWindowTest, IndexFindsTheKeywordTypedIgnoringCase)
{
    ASSERT_GT(window.lbIndex->count(), 0);
    window.showIndex(u"ДИАГР"_s);
    EXPECT_EQ(window.tabs->currentIndex(), 1);
    ASSERT_NE(window.lbIndex->currentItem(), nullptr);
    EXPECT_TRUE(window.lbIndex->currentItem()->text().startsWith(u"Диаграмм"_s));
    window.btnShowIndex->click();
    EXPECT_EQ(window.currentTopic(), u"/topics/charts.htm"_s);
}

TEST_F(HelpWindowTest, SearchListsTheTopicsAndMarksTheWordInTheTopicShown)
{
    window.showSearch(u"УТРАТЫ"_s);
    EXPECT_EQ(window.tabs->currentIndex(), 2);
    ASSERT_GT(window.lbFound->count(), 0);
    EXPECT_TRUE(window.lblFound->text().startsWith(u"Найдено разделов: "_s));
    QStringList titles;
    for (int i = 0; i < window.lbFound->count(); ++i)
        titles << window.lbFound->item(i)->text();
    const int row = int(titles.indexOf(u"Вкладка «Документы»"_s));
    ASSERT_GE(row, 0) << titles.join(u", "_s).toStdString();
    window.lbFound->setCurrentRow(row);
    Q_EMIT window.lbFound->itemActivated(window.lbFound->item(row));
    EXPECT_EQ(window.currentTopic(), u"/topics/card-documents.htm"_s);
    const QList<QTextEdit::ExtraSelection> marks = window.browser->extraSelections();
    ASSERT_FALSE(marks.isEmpty());
    EXPECT_EQ(marks.first().cursor.selectedText().toLower(), u"утраты"_s);

    window.edSearch->setText(u"несуществующееслово"_s);
    window.btnSearch->click();
    EXPECT_EQ(window.lbFound->count(), 0);
    EXPECT_EQ(window.lblFound->text(), u"Ничего не найдено."_s);
}

TEST(HtmlHelp, OneWindowServesEveryRequestAndComesToTheFront)
{
    test::MovedHelpFile moved;
    HelpWindow* first = htmlHelp(nullptr, moved.path(), HelpCommand::HelpContext, 1110);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->currentTopic(), u"/topics/card-documents.htm"_s);
    HelpWindow* second = htmlHelp(nullptr, moved.path(), HelpCommand::HelpContext, 1000);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->currentTopic(), u"/topics/start.htm"_s);
    htmlHelp(nullptr, moved.path() + u" ::/topics/charts.htm"_s, HelpCommand::DisplayTopic);
    EXPECT_EQ(first->currentTopic(), u"/topics/charts.htm"_s);
    htmlHelp(nullptr, moved.path(), HelpCommand::DisplayToc);
    EXPECT_EQ(first->tabs->currentIndex(), 0);
    EXPECT_EQ(helpWindows(), 1);
    EXPECT_EQ(rt::help::helpWindow(), first);

    htmlHelp(nullptr, {}, HelpCommand::CloseAll);
    EXPECT_EQ(rt::help::helpWindow(), nullptr);
    EXPECT_EQ(helpWindows(), 0);
}

TEST(HtmlHelp, AFileThatIsNoHelpFileGivesOneWarningAndNoWindow)
{
    test::ScopedWorkDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {{"text.chm", "просто текст"},
                 {"empty.chm", {}},
                 {"cut.chm", test::readFile(test::builtHelpFile()).left(2000)}};
    for (const auto& f : files) {
        test::writeFile(dir.file(QString::fromUtf8(f.name)), f.bytes);
        rt::DialogScript script;
        script.answerMessage(rt::MsgButton::Ok);
        EXPECT_EQ(htmlHelp(nullptr, dir.file(QString::fromUtf8(f.name)), HelpCommand::HelpContext, 1000),
                  nullptr);
        ASSERT_EQ(script.messages().size(), 1) << f.name;
        EXPECT_EQ(script.messages()[0].icon, rt::MsgIcon::Warning);
        EXPECT_TRUE(script.messages()[0].text.contains(QString::fromUtf8(f.name)));
        EXPECT_EQ(helpWindows(), 0);
    }
}

} // namespace

namespace {

TEST_F(HelpWindowTest, TopicsShowTheirScreenshots)
{
    window.showContext(1110);
    const QVariant image =
        window.browser->loadResource(QTextDocument::ImageResource, QUrl(u"../images/card-documents.png"_s));
    const QImage picture = QImage::fromData(image.toByteArray());
    EXPECT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 300);
    // An image the file does not hold is simply missing.
    EXPECT_FALSE(
        window.browser->loadResource(QTextDocument::ImageResource, QUrl(u"../images/none.png"_s)).isValid());
}

} // namespace
