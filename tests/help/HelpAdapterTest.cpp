// The help adapter in the whole program: "Помощь", F1 in every window, the
// help file beside the program.
#include "HelpFixture.h"

#include "../mainwindow/MainWindowFixture.h"

#include "runtime/help/HelpSystem.h"
#include "runtime/help/HelpWindow.h"
#include "runtime/help/HtmlHelp.h"
#include "runtime/ui/HelpContext.h"
#include "runtime/widgets/grid/GridFindDialog.h"
#include "ui/card/AddressFormUnit.h"
#include "ui/card/SetupFrmUnit.h"
#include "ui/card/VisorFrmUnit.h"
#include "ui/main/SPHTMLHelp.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace {

class HelpAdapterTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        start();
        rt::HelpSystem::setHelpFile(moved.path());
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        EXPECT_EQ(rt::help::helpWindow(), nullptr) << "the help window outlived the program";
    }
    // The topic the help window shows, or empty when there is none.
    static QString shown()
    {
        return rt::help::helpWindow() && rt::help::helpWindow()->isVisible()
                   ? rt::help::helpWindow()->currentTopic()
                   : QString();
    }
    static void activate(QWidget* w)
    {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // F1 on what has the focus in a shown window; the topic it opened (the
    // help window is hidden again for the next case).
    static QString f1In(QWidget* window)
    {
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << window->windowTitle().toStdString();
        QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
        test::keyClick(focus, Qt::Key_F1); // in the main window F1 gives the "Помощь" command
        const QString topic = shown();
        if (rt::help::helpWindow())
            rt::help::helpWindow()->hide();
        return topic;
    }

    test::MovedHelpFile moved;
};

TEST_F(HelpAdapterTest, HelpItemAndF1InTheMainWindowOpenTheHelpTopicWhateverHasTheFocus)
{
    test::trigger(w().N4);
    EXPECT_EQ(shown(), u"/topics/start.htm"_s);
    rt::help::htmlHelp(nullptr, {}, rt::help::HelpCommand::CloseAll);

    activate(&w());
    for (QWidget* focus : {static_cast<QWidget*>(w().edSearch), static_cast<QWidget*>(w().tvNavTree),
                           static_cast<QWidget*>(w().MainGrid)}) {
        focus->setFocus();
        test::keyClick(focus, Qt::Key_F1);
        EXPECT_EQ(shown(), u"/topics/start.htm"_s) << focus->objectName().toStdString();
        rt::help::helpWindow()->hide();
    }
}

TEST_F(HelpAdapterTest, F1InADialogAsksForTheNearestNumberUpToItsWindow)
{
    // A card-like window: a number on the window, another on a tab page; the
    // controls inside have none of their own.
    QDialog card(&w());
    rt::setHelpContext(&card, 1090);
    auto* layout = new QVBoxLayout(&card);
    auto* tabs = new QTabWidget(&card);
    layout->addWidget(tabs);
    auto* page = new QWidget;
    rt::setHelpContext(page, 1110);
    auto* group = new QWidget(page);
    auto* deep = new QLineEdit(group);
    tabs->addTab(page, u"Документы"_s);
    auto* onWindow = new QLineEdit(&card);
    layout->addWidget(onWindow);
    card.setWindowModality(Qt::ApplicationModal);
    activate(&card);

    auto* other = new QWidget;
    tabs->insertTab(0, other, u"Общая информация"_s);
    tabs->setCurrentWidget(page);
    const struct {
        QWidget* focus;
        const char* topic;
    } cases[] = {
        {deep, "/topics/card-documents.htm"},
        {onWindow, "/topics/card.htm"},
        {tabs->tabBar(), "/topics/card-documents.htm"}, // the tabs: the page in front
    };
    for (const auto& c : cases) {
        QTest::keyClick(c.focus, Qt::Key_F1);
        EXPECT_EQ(shown(), QString::fromUtf8(c.topic));
        rt::help::helpWindow()->hide();
    }

    // A dialog with no number anywhere asks for nothing: the main window's
    // number is not the dialog's.
    QDialog plain(&w());
    auto* edit = new QLineEdit(&plain);
    activate(&plain);
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(shown(), QString());
}

TEST_F(HelpAdapterTest, NumbersOfTheMainWindowsControlsLeadToTheirTopics)
{
    // What F1 asks for the controls that carry numbers (the window's own F1
    // shortcut takes the key first, so these are asked directly).
    const struct {
        QWidget* control;
        const char* topic;
    } cases[] = {
        {w().edSearch, "/topics/search.htm"},
        {w().tvNavTree, "/topics/branch-tree.htm"},
        {w().gbSelect, "/topics/storage-select.htm"},
        {w().MainGrid, "/topics/main-window.htm"},
    };
    for (const auto& c : cases) {
        rt::HelpSystem::f1Help(c.control);
        EXPECT_EQ(shown(), QString::fromUtf8(c.topic)) << c.control->objectName().toStdString();
    }
}

TEST_F(HelpAdapterTest, F1InTheSupervisorsParametersAddressAndFindDialogsOpensTheirTopics)
{
    const struct {
        QDialog* dialog;
        const char* topic;
    } windows[] = {
        {VisorFrm, "/topics/visors.htm"},
        {SetupFrm, "/topics/setup.htm"},
        {AddressForm, "/topics/address.htm"},
    };
    for (const auto& c : windows) {
        ASSERT_NE(c.dialog, nullptr);
        EXPECT_EQ(f1In(c.dialog), QString::fromUtf8(c.topic)) << c.dialog->windowTitle().toStdString();
        c.dialog->hide();
    }

    // The find dialog of a list (Ctrl+F), shown through the seam.
    QString topic;
    script.answerModal([&topic](QDialog* d) {
        EXPECT_NE(qobject_cast<rt::GridFindDialog*>(d), nullptr);
        d->setWindowModality(Qt::ApplicationModal); // as exec() shows it
        topic = f1In(d);
        d->hide();
        return int(QDialog::Rejected);
    });
    activate(&w());
    w().MainGrid->setFocus();
    QTest::keyClick(w().MainGrid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(topic, u"/topics/grid-find.htm"_s);
}

// The boxes of the main window's commands are asked with their topics'
// numbers (F1 in a real box asks for its number: DialogsRealTest), and each
// number opens its topic.
TEST_F(HelpAdapterTest, TheMainWindowsBoxesCarryTheNumbersOfTheirTopics)
{
    enum class Box { Message, Input, SaveFile };
    // Answered with No, Cancel and Cancel: nothing changes.
    const auto ask = [this](Box box, QAction* command) {
        switch (box) {
        case Box::Message:
            script.answerMessage(rt::MsgButton::No);
            test::trigger(command);
            return script.messages().constLast().helpContext;
        case Box::Input:
            script.answerInputCancel();
            test::trigger(command);
            return script.inputHelpContexts().constLast();
        case Box::SaveFile:
            script.answerSaveFile(QString());
            test::trigger(command);
            return script.saveRequests().constLast().helpContext;
        }
        return 0;
    };
    const struct {
        const char* what;
        Box box;
        QAction* command;
        const char* topic;
    } cases[] = {
        {"delete question", Box::Message, w().N29, "/topics/delete-org.htm"},
        {"backup file dialog", Box::SaveFile, w().miBackup, "/topics/backup.htm"},
        {"new branch name", Box::Input, w().N10, "/topics/branch-edit.htm"},
        {"new sub-branch name", Box::Input, w().N11, "/topics/branch-edit.htm"},
        {"branch rename", Box::Input, w().N26, "/topics/branch-edit.htm"},
        {"branch delete question", Box::Message, w().N12, "/topics/branch-edit.htm"},
    };
    // The branch commands act on a branch of the first level (the list then
    // shows its organisations).
    w().tvNavTree->setCurrentItem(node(1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int number = ask(c.box, c.command);
        EXPECT_NE(number, 0);
        rt::HelpSystem::contextHelp(&w(), number);
        EXPECT_EQ(shown(), QString::fromUtf8(c.topic));
    }
}

TEST_F(HelpAdapterTest, AMissingHelpFileShowsNothing)
{
    rt::HelpSystem::setHelpFile(work.file(u"talven.chm"_s));
    test::trigger(w().N4);
    EXPECT_EQ(rt::help::helpWindow(), nullptr);
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(HelpAdapterTest, AFileThatIsNoHelpFileGivesOneWarning)
{
    test::writeFile(work.file(u"talven.chm"_s), "MZ not a help file");
    rt::HelpSystem::setHelpFile(work.file(u"talven.chm"_s));
    script.answerMessage(rt::MsgButton::Ok);
    test::trigger(w().N4);
    EXPECT_EQ(rt::help::helpWindow(), nullptr);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].caption, u"Тальвен"_s);
    EXPECT_EQ(script.messages()[0].icon, rt::MsgIcon::Warning);
}

TEST_F(HelpAdapterTest, TheViewerAnswersTheHelpSystemsRequests)
{
    ASSERT_NE(SPHelpViewer, nullptr);
    TSPHelpViewer& v = *SPHelpViewer;
    EXPECT_EQ(v.viewerName(), u"HtmlHelp"_s);
    EXPECT_EQ(v.understandsKeyword(u"карточка"_s), 1);
    EXPECT_EQ(v.helpStrings(u"карточка"_s), QStringList{u"HtmlHelp: карточка"_s});
    EXPECT_TRUE(v.canShowTableOfContents());
    EXPECT_TRUE(v.understandsTopic(u"x"_s));
    EXPECT_TRUE(v.understandsContext(1, {}));
    EXPECT_NE(v.HelpManager, nullptr);
    EXPECT_GT(v.ViewerID, 0);

    // The help file: the name asked for, else the application's; empty when missing.
    EXPECT_EQ(v.HelpFile({}), moved.path());
    EXPECT_EQ(v.HelpFile(work.file(u"none.chm"_s)), QString());

    v.displayTopic(u"topics/card-history.htm"_s);
    EXPECT_EQ(shown(), u"/topics/card-history.htm"_s);
    v.showHelp(u"Диаграммы"_s);
    EXPECT_EQ(rt::help::helpWindow()->tabs->currentIndex(), 1);
    v.showTableOfContents();
    EXPECT_EQ(rt::help::helpWindow()->tabs->currentIndex(), 0);
    v.softShutDown();
    EXPECT_EQ(rt::help::helpWindow(), nullptr);
}

TEST(ProgramHelpFile, IsTheProgramsOwnPathWithChm)
{
    const struct {
        const char* program;
        const char* help;
    } cases[] = {
        {"/opt/talven/bin/talven", "/opt/talven/bin/talven.chm"},
        {"/opt/talven/bin/talven.bin", "/opt/talven/bin/talven.chm"},
        {"/opt/talven/bin/реестр", "/opt/talven/bin/реестр.chm"}, // renamed: the new name's file
        {"/opt/v1.5/bin/talven", "/opt/v1.5/bin/talven.chm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgramHelpFile(QString::fromUtf8(c.program)), QString::fromUtf8(c.help));
}

// An installed program (or an unpacked package) finds its help in
// share/talven/ beside its bin/ folder; a file beside the program comes first.
TEST(ProgramHelpFile, BesideTheProgramFirstThenTheInstalledDataFolder)
{
    const struct {
        const char* name;
        bool beside;
        bool installed;
        const char* expected; // relative to the prefix
    } cases[] = {
        {"installed only", false, true, "share/talven/talven.chm"},
        {"both", true, true, "bin/talven.chm"},
        {"beside only", true, false, "bin/talven.chm"},
        {"neither: the name beside, which the help request finds missing", false, false, "bin/talven.chm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir prefix;
        QDir(prefix.path()).mkpath(u"bin"_s);
        QDir(prefix.path()).mkpath(u"share/talven"_s);
        if (c.beside)
            test::writeFile(prefix.filePath(u"bin/talven.chm"_s), "ITSF");
        if (c.installed)
            test::writeFile(prefix.filePath(u"share/talven/talven.chm"_s), "ITSF");
        EXPECT_EQ(ProgramHelpFile(prefix.filePath(u"bin/talven"_s)),
                  prefix.filePath(QString::fromUtf8(c.expected)));
    }
}

TEST_F(MainWindowTest, TheApplicationsHelpFileLiesBesideTheProgram)
{
    start();
    EXPECT_EQ(rt::HelpSystem::helpFile(), ProgramHelpFile(QCoreApplication::applicationFilePath()));
    EXPECT_EQ(rt::HelpSystem::viewerCount(), 1);
    program.reset();
    EXPECT_EQ(rt::HelpSystem::viewerCount(), 0);
    EXPECT_EQ(SPHelpViewer, nullptr);
}

} // namespace
