#include "MainWindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace {

// A start on a database that cannot be used: the message once, then the
// program ends without ever opening the list.
class FailedStartTest : public ::testing::TestWithParam<const char*> {
protected:
    rt::DialogScript script;
    test::ScopedWorkDir work;
};

TEST_P(FailedStartTest, ShowsTheMessageOnceAndEndsWithoutAList)
{
    TDBMod::ConnectFailedDelayMs = 0;
    writeAddressLists(work);
    const QString kind = QString::fromLatin1(GetParam());
    if (kind == u"garbage")
        test::writeFile(work.file(u"talvendata.sdb"_s), QByteArray(4096, 'x'));
    else if (kind == u"no tables")
        test::writeFile(work.file(u"talvendata.sdb"_s), QByteArray());

    script.answerMessage(rt::MsgButton::Ok);
    bool timedOut = false;
    {
        Program program;
        // A safety net: the loop must end by itself long before this.
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [&] {
            timedOut = true;
            QApplication::quit();
        });
        safety.start(10000);
        program.run();
        EXPECT_FALSE(timedOut) << "closing the main window did not end the program";
        EXPECT_FALSE(MainFrm->isVisible());
        EXPECT_FALSE(DBMod->myOrgs->isOpen());
        EXPECT_EQ(MainFrm->statusText(0), QString());
        EXPECT_EQ(MainFrm->tvNavTree->topLevelItemCount(), 0);
    }
    ASSERT_EQ(script.messages().size(), 1);
    const rt::ShownMessage& m = script.messages().first();
    EXPECT_EQ(m.caption, u"Внимание"_s);
    EXPECT_EQ(m.text, u"Не удается подключиться к базе данных, дальнейшая работа невозможна!"_s);
    EXPECT_EQ(m.icon, rt::MsgIcon::Error);
    EXPECT_TRUE(script.unanswered().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Databases, FailedStartTest, ::testing::Values("missing", "garbage", "no tables"));

// A server named in talven.ini that cannot be reached: the message names the
// server (never its password) and the reason, and the program ends.
TEST(ServerStartTest, AnUnreachableServerIsNamedWithoutItsPassword)
{
    TDBMod::ConnectFailedDelayMs = 0;
    rt::DialogScript script;
    test::ScopedWorkDir work;
    writeAddressLists(work);
    // Nothing listens on port 1 of the loopback address.
    test::writeFile(work.file(u"talven.ini"_s),
                    "[DATABASE]\r\nserver=postgresql://clerk:secret@127.0.0.1:1/register\r\n"_ba);
    script.answerMessage(rt::MsgButton::Ok);
    {
        Program program;
        program.run();
        EXPECT_FALSE(MainFrm->isVisible());
        EXPECT_FALSE(DBMod->myOrgs->isOpen());
    }
    ASSERT_EQ(script.messages().size(), 1);
    const QString text = script.messages().first().text;
    EXPECT_TRUE(
        text.startsWith(u"Не удается подключиться к базе данных, дальнейшая работа невозможна!\n\n"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"postgresql://clerk@127.0.0.1:1/register"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"secret"_s)) << text.toStdString();
    EXPECT_FALSE(QFile::exists(work.file(u"talvendata.sdb"_s)));
}

} // namespace

TEST_P(MainWindowTest, GoodStartShowsEveryOrganisationAndTheCount)
{
    start();
    EXPECT_EQ(rt::Dialogs::applicationTitle(), u"Тальвен"_s);
    // Qt appends its display name to every caption: none is set.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(w().windowTitle(), u"Тальвен"_s);
    EXPECT_EQ(CurrentYear, quint16(QDate::currentDate().year()));
    EXPECT_TRUE(script.messages().isEmpty());

    EXPECT_TRUE(orgs().isOpen());
    EXPECT_EQ(filter(), QString());
    EXPECT_EQ(w().MainGrid->model()->rowCount(), SampleCount);
    EXPECT_EQ(status(), u"Организаций: 10"_s);
    EXPECT_EQ(w().statusText(1), QString());
    EXPECT_EQ(w().statusText(2), QString());
    EXPECT_TRUE(w().filterParts()->isEmpty());

    // The supervisors, "Все" first and then by name; "Все" chosen.
    QStringList visors;
    for (int i = 0; i < w().cbVisors->count(); ++i)
        visors << w().cbVisors->itemText(i);
    EXPECT_EQ(visors, (QStringList{u"Все"_s, u"Андреева"_s, u"Петров"_s, u"Сидоров"_s}));
    EXPECT_EQ(w().cbVisors->currentIndex(), 0);

    // The tree: the root and the first-level branches, collapsed, none selected.
    ASSERT_EQ(w().tvNavTree->topLevelItemCount(), 1);
    EXPECT_EQ(root()->text(0), u"Все отрасли"_s);
    EXPECT_FALSE(root()->isExpanded());
    EXPECT_EQ(w().tvNavTree->currentItem(), nullptr);
    EXPECT_EQ(childLabels(root()),
              (QStringList{u"01. Промышленность"_s, u"09. Культура"_s, u"10. Связь"_s, u"100. Прочие"_s}));

    // The details panel shows the current organisation.
    orgs().first();
    EXPECT_EQ(w().dcbOwnership->currentText(), u"Муниципальная"_s);
    EXPECT_EQ(w().lcbKurator->currentText(), u"Петров"_s);
}

TEST_P(MainWindowTest, ProgramSetsAndClearsTheGlobalsInOrder)
{
    start();
    EXPECT_NE(MainFrm, nullptr);
    EXPECT_NE(DBMod, nullptr);
    EXPECT_NE(BranchFrm, nullptr);
    program.reset();
    EXPECT_EQ(MainFrm, nullptr);
    EXPECT_EQ(DBMod, nullptr);
    EXPECT_EQ(BranchFrm, nullptr);
    // The whole graph can be built again in the same process.
    start();
    EXPECT_EQ(count(), SampleCount);
}

TEST_P(MainWindowTest, ExitClosesTheMainWindowAndEndsTheLoop)
{
    program = std::make_unique<Program>();
    bool timedOut = false;
    QTimer::singleShot(0, qApp, [] { MainFrm->N8->trigger(); });
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] {
        timedOut = true;
        QApplication::quit();
    });
    safety.start(10000);
    program->run();
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(MainFrm->isVisible());
}

namespace {

// A register on a server whose role logs in with a password that no password
// file gives: the start asks for it in the password box.
class ServerPasswordStartTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        rt::Connection db;
        db.openServer(database.uri());
        data::createSchema(db);
        seedSample(db);
        test::writeFile(work.file(u"talven.ini"_s), "[DATABASE]\r\nserver="_ba + uri.toUtf8() + "\r\n"_ba);
    }

    QString asked() const { return u"Сервер базы данных просит пароль.\n\nСервер: %1"_s.arg(uri); }

    test::ScopedPasswordFile noPasswordFile{work.file(u"no-pgpass"_s)};
    test::PasswordRole role{u"Пароль архива"_s};
    test::ServerDatabase database;
    const QString uri = role.uri(database.uri());
};

TEST_F(ServerPasswordStartTest, TheRightPasswordOpensTheRegister)
{
    script.answerMaskedInput(u"Пароль архива"_s);
    start();
    EXPECT_EQ(count(), SampleCount);
    EXPECT_EQ(status(), u"Организаций: 10"_s);
    EXPECT_TRUE(script.messages().isEmpty());
    ASSERT_EQ(script.maskedInputs().size(), 1);
    const rt::ShownMessage& box = script.maskedInputs().first();
    EXPECT_EQ(box.caption, u"Пароль для подключения к серверу"_s);
    EXPECT_EQ(box.text, asked());
    EXPECT_EQ(box.helpContext, 1210);
    // The password is kept nowhere in the working folder.
    for (const QString& name : QDir(work.path()).entryList(QDir::Files))
        EXPECT_FALSE(test::readFile(work.file(name)).contains("Пароль архива")) << name.toStdString();
}

TEST_F(ServerPasswordStartTest, AWrongPasswordIsAskedAgainWithTheServersReason)
{
    script.answerMaskedInput(u"не тот"_s);
    script.answerMaskedInput(u"Пароль архива"_s);
    start();
    EXPECT_EQ(count(), SampleCount);
    ASSERT_EQ(script.maskedInputs().size(), 2);
    EXPECT_EQ(script.maskedInputs()[0].text, asked());
    EXPECT_EQ(script.maskedInputs()[1].text,
              u"Сервер не принял пароль пользователя «%1». Введите пароль ещё раз.\n\nСервер: %2"_s.arg(
                  role.name(), uri));
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(ServerPasswordStartTest, CancelEndsTheStartAsAnUnreachableServerDoes)
{
    script.answerMaskedInputCancel();
    script.answerMessage(rt::MsgButton::Ok);
    program = std::make_unique<Program>();
    program->run();
    EXPECT_FALSE(MainFrm->isVisible());
    EXPECT_FALSE(DBMod->myOrgs->isOpen());
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().first().text,
              u"Не удается подключиться к базе данных, дальнейшая работа невозможна!\n\n"
              u"Нет подключения к серверу базы данных %1. Пароль не введён."_s.arg(uri));
}

} // namespace
