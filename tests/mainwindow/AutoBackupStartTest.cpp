// The day's automatic backup copy at start: written behind the list when the
// newest copy is of an earlier day, not otherwise; turned off by talven.ini
// and on a read-only register; a failure said once while the program goes on.
#include "MainWindowFixture.h"

#include "data/AutoBackup.h"
#include "runtime/ini/IniFile.h"
#include "runtime/ui/StatusNote.h"

#include <QDir>

namespace {

const QDate Today(2026, 12, 26);

class AutoBackupStart : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        TMainFrm::AutoBackupAtStart = true;
        TMainFrm::AutoBackupClock = [] { return Today; };
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        TMainFrm::AutoBackupAtStart = false;
        TMainFrm::AutoBackupClock = &QDate::currentDate;
    }

    // The copies are beside the register: in the working directory, for a
    // register on a server too.
    QString folder() const { return work.file(u"backups"_s); }
    QString copy(const QDate& day) const { return folder() + u'/' + data::autoBackupFileName(day); }
    QStringList files() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    void setting(const QString& key, const QString& value) const
    {
        rt::IniFile(work.file(u"talven.ini"_s)).writeString(u"BACKUP"_s, key, value);
    }
    // Starts and lets the queued copy run.
    void startAndSettle()
    {
        start();
        QCoreApplication::processEvents();
    }
    QString note() const { return w().stbNote->note(); }
};

TEST_P(AutoBackupStart, AStartAfterADayWithoutCopyWritesTodaysBehindTheList)
{
    QDir().mkpath(folder());
    test::writeFile(copy(Today.addDays(-1)), "yesterday");
    start();
    // The list is there before the copy is.
    EXPECT_EQ(count(), SampleCount);
    EXPECT_FALSE(QFileInfo::exists(copy(Today)));
    QCoreApplication::processEvents();

    ASSERT_TRUE(QFileInfo::exists(copy(Today)));
    const QByteArray text = test::readFile(copy(Today));
    EXPECT_TRUE(text.contains("INSERT INTO organisations VALUES")) << text.left(400).toStdString();
    EXPECT_EQ(files(), (QStringList{u"talven-2026-12-25.sql"_s, u"talven-2026-12-26.sql"_s,
                                    u"talven-2026-12-26.sql.sha256"_s}));
    EXPECT_EQ(test::readFile(copy(Today.addDays(-1))), "yesterday");
    // After the start's own note, and beside the count, which stays in view.
    EXPECT_EQ(note(), TMainFrm::NoChangeLogNote() + u"   •   "_s +
                          TMainFrm::AutoBackupNote(u"talven-2026-12-26.sql"_s));
    EXPECT_EQ(w().stbNote->accessibleName(), note());
    EXPECT_TRUE(w().stbNote->isVisible());
    EXPECT_TRUE(w().stbStatus->findChild<QLabel*>(u"stbStatusPanel0"_s)->isVisible());
    EXPECT_EQ(status(), u"Организаций: 10"_s);
}

TEST_P(AutoBackupStart, NothingIsWrittenWhenTodayHasACopyOrCopiesAreOff)
{
    struct Case {
        const char* name;
        bool todaysCopy;
        const char* enabled; // [BACKUP] enabled, nullptr: not set
    };
    const Case cases[] = {
        {"today's copy there", true, nullptr},
        {"enabled=0", false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        if (c.todaysCopy) {
            QDir().mkpath(folder());
            test::writeFile(copy(Today), "earlier today");
        }
        if (c.enabled)
            setting(u"enabled"_s, QString::fromLatin1(c.enabled));
        startAndSettle();
        program.reset();
        EXPECT_EQ(files(), c.todaysCopy ? QStringList{u"talven-2026-12-26.sql"_s} : QStringList());
        if (c.todaysCopy) {
            EXPECT_EQ(test::readFile(copy(Today)), "earlier today");
        }
    }
}

TEST_P(AutoBackupStart, AFolderSetInTheSettingsIsResolvedAgainstTheRegistersFolder)
{
    setting(u"folder"_s, u"copies/daily"_s);
    startAndSettle();
    EXPECT_TRUE(QFileInfo::exists(work.file(u"copies/daily/talven-2026-12-26.sql"_s)));
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_P(AutoBackupStart, AFailureIsSaidOnceAndTheProgramGoesOn)
{
    // The folder cannot be made: a file stands in its way.
    test::writeFile(work.file(u"blocked"_s), "a file");
    setting(u"folder"_s, u"blocked/backups"_s);
    script.answerMessage(rt::MsgButton::Ok);
    startAndSettle();
    QCoreApplication::processEvents();

    ASSERT_EQ(script.messages().size(), 1);
    const rt::ShownMessage& m = script.messages().constFirst();
    EXPECT_EQ(m.caption, u"Внимание"_s);
    EXPECT_EQ(m.icon, rt::MsgIcon::Warning);
    EXPECT_EQ(m.text,
              u"Не удалось создать автоматическую резервную копию.\n\nНе удается создать папку %1.\n\n"
              u"Прежние копии остались как были. Работа с реестром продолжается."_s.arg(
                  work.file(u"blocked/backups"_s)));
    EXPECT_TRUE(note().contains(TMainFrm::AutoBackupFailedNote())) << note().toStdString();
    // The program goes on with its list.
    EXPECT_TRUE(w().isVisible());
    EXPECT_EQ(count(), SampleCount);
    EXPECT_EQ(test::readFile(work.file(u"blocked"_s)), "a file");
}

TALVEN_ON_BOTH_ENGINES(AutoBackupStart);

class AutoBackupReadOnly : public AutoBackupStart {
protected:
    void SetUp() override
    {
        AutoBackupStart::SetUp();
        TDBMod::OpenReadOnly = true;
    }
    void TearDown() override
    {
        AutoBackupStart::TearDown();
        TDBMod::OpenReadOnly = false;
    }
};

TEST_F(AutoBackupReadOnly, ARegisterOpenForReadingOnlyMakesNoCopy)
{
    script.answerMessage(rt::MsgButton::Ok); // "Только чтение"
    startAndSettle();
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_EQ(script.messages().size(), 1);
}

} // namespace
