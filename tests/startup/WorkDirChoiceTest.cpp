// The working folder of a start from the desktop menu: the folder chosen
// last, asked for on the first start and when it is gone, made with the
// administrator's tool on request, and kept for the next start.
#include "support/TestSupport.h"

#include "app/startup/WorkDirChoice.h"
#include "app/startup/WorkDirFrm.h"
#include "runtime/core/Error.h"
#include "runtime/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using Kind = app::WorkDirStart::Kind;

// A home folder with a register in "Реестр" and an empty folder "Пусто".
class WorkDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(home()).mkpath(u"Реестр"_s));
        ASSERT_TRUE(QDir(home()).mkpath(u"Пусто"_s));
        ASSERT_TRUE(QDir(home()).mkpath(u"Сервер"_s));
        ASSERT_TRUE(QDir(home()).mkpath(u"Без сервера"_s));
        writeFile(dir(u"Сервер"_s) + u"/talven.ini"_s,
                  "[DATABASE]\r\nserver=host=127.0.0.1 dbname=talven\r\n");
        writeFile(dir(u"Без сервера"_s) + u"/talven.ini"_s, "[DATABASE]\r\nserver=\r\n");
        test::createRegister(dir(u"Реестр"_s) + u"/talvendata.sdb"_s);
        previous = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(previous); }

    static void writeFile(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(text), text.size());
    }
    QString home() const { return homeDir.path(); }
    QString dir(const QString& name) const { return homeDir.filePath(name); }
    app::DesktopStart start() const
    {
        return {homeDir.filePath(u".config/talven/talven.conf"_s), home(),
                qEnvironmentVariable("TALVEN_ADMIN")};
    }
    QString remembered() const { return app::rememberedWorkDir(start().settingsPath); }

    QTemporaryDir homeDir;
    QString previous;
    rt::DialogScript script;
};

TEST_F(WorkDirTest, TheRememberedFolderDecidesWhatTheStartDoes)
{
    const struct {
        const char* name;
        QString remembered;
        Kind kind;
        QString proposed;
        const char* notice; // a piece of what the dialog says first
    } cases[] = {
        {"first start", {}, Kind::Ask, dir(u"Тальвен"_s), "Выберите папку"},
        {"a folder with a register", dir(u"Реестр"_s), Kind::Use, dir(u"Реестр"_s), ""},
        {"a folder that is gone", dir(u"Сеть"_s), Kind::Ask, dir(u"Сеть"_s), "не найдена"},
        {"a folder without a register", dir(u"Пусто"_s), Kind::Ask, dir(u"Пусто"_s), "нет реестра"},
        {"a folder whose settings name a server", dir(u"Сервер"_s), Kind::Use, dir(u"Сервер"_s), ""},
        {"a folder whose settings name no server", dir(u"Без сервера"_s), Kind::Ask, dir(u"Без сервера"_s),
         "нет реестра"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const app::WorkDirStart at = app::workDirAtStart(c.remembered, home());
        EXPECT_EQ(at.kind, c.kind);
        EXPECT_EQ(at.dir, c.proposed);
        EXPECT_TRUE(at.notice.contains(QString::fromUtf8(c.notice))) << at.notice.toStdString();
    }
}

TEST_F(WorkDirTest, ARememberedRegisterIsEnteredWithoutAsking)
{
    app::rememberWorkDir(start().settingsPath, dir(u"Реестр"_s));
    ASSERT_TRUE(app::enterDesktopWorkDir(start()));
    EXPECT_EQ(QDir::currentPath(), dir(u"Реестр"_s));
    EXPECT_EQ(script.modalCount(), 0);
}

TEST_F(WorkDirTest, FirstStartCreatesTheProposedFolderAndRemembersIt)
{
    QString shownFolder;
    script.answerModal([&](QDialog* d) {
        auto* frm = static_cast<TWorkDirFrm*>(d);
        shownFolder = frm->edFolder->text();
        frm->btnOpen->click();
        return frm->result();
    });
    script.answerMessage(rt::MsgButton::Yes); // create a register there
    ASSERT_TRUE(app::enterDesktopWorkDir(start()));

    const QString made = dir(u"Тальвен"_s);
    EXPECT_EQ(shownFolder, QDir::toNativeSeparators(made));
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].text.contains(u"Создать в ней новый пустой реестр"_s));
    EXPECT_EQ(QDir::currentPath(), made);
    EXPECT_EQ(remembered(), made);
    // A complete working folder, as talven-admin init makes it.
    for (const QString& f : {u"talvendata.sdb"_s, u"talven.ini"_s, u"cities.dat"_s, u"regions.dat"_s,
                             u"list.xlsx"_s, u"summary.xlsx"_s})
        EXPECT_TRUE(QFileInfo::exists(QDir(made).filePath(f))) << f.toStdString();
    EXPECT_EQ(script.pendingAnswers(), 0);
}

TEST_F(WorkDirTest, AFolderThatIsGoneIsAskedForAndAnotherOneChosen)
{
    app::rememberWorkDir(start().settingsPath, dir(u"Сеть"_s));
    QString notice;
    script.answerModal([&](QDialog* d) {
        auto* frm = static_cast<TWorkDirFrm*>(d);
        notice = frm->lblNotice->text();
        frm->btnBrowse->click(); // the folder dialog answers below
        frm->btnOpen->click();
        return frm->result();
    });
    script.answerFolder(dir(u"Реестр"_s));
    ASSERT_TRUE(app::enterDesktopWorkDir(start()));

    EXPECT_TRUE(notice.contains(u"не найдена"_s)) << notice.toStdString();
    EXPECT_EQ(QDir::currentPath(), dir(u"Реестр"_s));
    EXPECT_EQ(remembered(), dir(u"Реестр"_s));
    EXPECT_TRUE(script.messages().isEmpty()) << "a folder with a register opens without a question";
    EXPECT_FALSE(QFileInfo::exists(dir(u"Сеть"_s)))
        << "the missing folder is not made behind the user's back";
}

TEST_F(WorkDirTest, DecliningOrLeavingChangesNothing)
{
    const QString before = QDir::currentPath();
    // "Открыть" on a folder without a register, "Нет" to creating one, then "Выход".
    script.answerModal([&](QDialog* d) {
        auto* frm = static_cast<TWorkDirFrm*>(d);
        frm->edFolder->setText(dir(u"Пусто"_s));
        frm->btnOpen->click();
        EXPECT_FALSE(frm->isHidden() && frm->result() == QDialog::Accepted);
        frm->btnExit->click();
        return frm->result();
    });
    script.answerMessage(rt::MsgButton::No);
    EXPECT_FALSE(app::enterDesktopWorkDir(start()));
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_TRUE(remembered().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir(u"Пусто/talvendata.sdb"_s)));
}

TEST_F(WorkDirTest, TheToolsRefusalIsTheError)
{
    // init refuses a folder it cannot make (a file stands in its place).
    test::writeFile(dir(u"Файл"_s), "x");
    try {
        app::createWorkDir(dir(u"Файл"_s), start().adminTool);
        FAIL() << "no error";
    } catch (const rt::IoError& e) {
        EXPECT_TRUE(e.message().contains(u"Не удается"_s)) << e.message().toStdString();
    }
    EXPECT_THROW(app::createWorkDir(dir(u"Новая"_s), dir(u"нет-такой-программы"_s)), rt::IoError);
}

} // namespace
