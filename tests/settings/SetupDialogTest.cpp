// The parameters dialog: the default profile read from talven.ini, chosen,
// stored in the file (every other byte kept) and given to new organisations.
#include "mainwindow/MainWindowFixture.h"
#include "runtime/ini/IniFile.h"
#include "ui/card/SetupFrmUnit.h"

#include <cerrno>

namespace {

class SetupDialog : public MainWindowTest {
protected:
    QString ini() const { return work.file(u"talven.ini"_s); }

    // "Параметры" with the script choosing an entry and pressing a button.
    void choose(int entry, QPushButton* TSetupFrm::*button)
    {
        script.answerModal([=](QDialog*) {
            if (entry >= 0)
                SetupFrm->cbProfile->setCurrentIndex(entry);
            (SetupFrm->*button)->click();
            return SetupFrm->result();
        });
        test::trigger(w().N27);
    }

    int newOrganisationProfile()
    {
        DBMod->NewOrganisation(0, 0, QString());
        const int profile = int(rt::asInt(orgs().value(u"profile"_s)));
        orgs().cancel();
        return profile;
    }
};

TEST_F(SetupDialog, ShowsTheProfileOfTheSettingsFile)
{
    struct Case {
        const char* label;
        QByteArray file; // empty: no file at all
        QString shown;
    };
    const Case cases[] = {
        {"no file", {}, u"Государственный архив"_s},
        {"no key", "[COMMON]\r\nother=1\r\n", u"Государственный архив"_s},
        {"profile 5", "[COMMON]\r\nprofile=5\r\n", u"Архив по личному составу"_s},
        {"profile 1", "[common]\nPROFILE = 1\n", u"Федеральный архив"_s},
        {"profile 0", "[COMMON]\r\nprofile=0\r\n", u"Государственный архив"_s},
        {"profile 6", "[COMMON]\r\nprofile=6\r\n", u"Государственный архив"_s},
        {"profile 258", "[COMMON]\r\nprofile=258\r\n", u"Государственный архив"_s},
        {"not a number", "[COMMON]\r\nprofile=five\r\n", u"Государственный архив"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(ini());
        if (!c.file.isEmpty())
            test::writeFile(ini(), c.file);
        restart();
        EXPECT_EQ(SetupFrm->windowTitle(), u"Параметры"_s);
        EXPECT_EQ(SetupFrm->cbProfile->count(), 5);
        EXPECT_FALSE(SetupFrm->cbProfile->isEditable());
        EXPECT_EQ(SetupFrm->cbProfile->currentText(), c.shown);
    }
}

TEST_F(SetupDialog, OkStoresTheProfileKeepingTheRestOfTheFile)
{
    // Comments, other sections and keys, a Windows-1251 value and CR LF ends:
    // only the profile line changes.
    const QByteArray before =
        "; settings\r\n[Window]\r\nprofile=3\r\n\r\n[COMMON]\r\nname=\xC0\xF0\xF5\xE8\xE2\r\n"
        "Profile = 2 \r\nlast=1\r\n[Other]\r\nx=y";
    const QByteArray after =
        "; settings\r\n[Window]\r\nprofile=3\r\n\r\n[COMMON]\r\nname=\xC0\xF0\xF5\xE8\xE2\r\n"
        "profile=5\r\nlast=1\r\n[Other]\r\nx=y";
    test::writeFile(ini(), before);
    start();
    EXPECT_EQ(newOrganisationProfile(), 2);

    choose(4, &TSetupFrm::btnOk);
    EXPECT_EQ(SetupFrm->result(), TSetupFrm::ResultOk);
    EXPECT_EQ(QString::fromLatin1(test::readFile(ini())), QString::fromLatin1(after));
    EXPECT_EQ(DBMod->DefaultProfile, 5);
    EXPECT_EQ(newOrganisationProfile(), 5);

    restart();
    EXPECT_EQ(SetupFrm->cbProfile->currentText(), u"Архив по личному составу"_s);
    EXPECT_EQ(newOrganisationProfile(), 5);
}

TEST_F(SetupDialog, OkWithoutAFileMakesOne)
{
    start();
    choose(0, &TSetupFrm::btnOk);
    EXPECT_EQ(test::readFile(ini()), "[COMMON]\r\nprofile=1\r\n");
    EXPECT_EQ(DBMod->DefaultProfile, 1);
}

TEST_F(SetupDialog, CancelStoresNothingButKeepsTheChoiceShown)
{
    const QByteArray before = "[COMMON]\nprofile=3\n";
    test::writeFile(ini(), before);
    start();
    choose(0, &TSetupFrm::btnCancel);
    EXPECT_EQ(SetupFrm->result(), TSetupFrm::ResultCancel);
    EXPECT_EQ(test::readFile(ini()), before);
    EXPECT_EQ(DBMod->DefaultProfile, 3);
    EXPECT_EQ(newOrganisationProfile(), 3);

    // The next opening shows the entry last chosen; Esc is Отмена too.
    script.answerModal([](QDialog* d) {
        EXPECT_EQ(SetupFrm->cbProfile->currentText(), u"Федеральный архив"_s);
        d->reject();
        return d->result();
    });
    test::trigger(w().N27);
    EXPECT_EQ(SetupFrm->result(), TSetupFrm::ResultCancel);
    EXPECT_EQ(DBMod->DefaultProfile, 3);
}

TEST_F(SetupDialog, AFileThatCannotBeWrittenIsReportedAndTheChoiceStillApplies)
{
    const QByteArray before = "[COMMON]\r\nprofile=2\r\n";
    test::writeFile(ini(), before);
    start();
    SettingsFile->setWriteFunction([](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    script.answerMessage(rt::MsgButton::Ok);
    choose(2, &TSetupFrm::btnOk);

    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].text, u"Unable to write to "_s + SettingsFile->path() + u'.');
    EXPECT_EQ(script.messages()[0].caption, u"Тальвен"_s);
    EXPECT_EQ(script.messages()[0].icon, rt::MsgIcon::Error);
    EXPECT_EQ(SetupFrm->result(), TSetupFrm::ResultOk);
    EXPECT_EQ(test::readFile(ini()), before);
    EXPECT_EQ(DBMod->DefaultProfile, 3);
    EXPECT_EQ(newOrganisationProfile(), 3);
}

} // namespace
