// A register the program may only read: said once at start, the commands
// that write are off and the status bar says "Только чтение".
#include "MainWindowFixture.h"

#include "ui/card/OrgFrmUnit.h"

#include <QAction>
#include <QDialog>

namespace {

// The card opened next tells whether it can save, then closes with "Отменить".
void answerCard(rt::DialogScript& script, bool& canSave)
{
    script.answerModal([&canSave](QDialog* card) {
        card->show();
        canSave = OrgFrm->btnOk->isEnabled();
        card->reject();
        return card->result();
    });
}

// The register is opened read-only, as the engine opens a file the user may
// not write: file modes alone would not stop the root user tests run as.
class ReadOnlyRegister : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        TDBMod::OpenReadOnly = true;
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        TDBMod::OpenReadOnly = false;
    }

    QList<QAction*> readingCommands() const
    {
        return {w().N20, w().N22,      w().N38, w().N15, w().N18, w().N23,
                w().N40, w().miBackup, w().N33, w().N34, w().N13};
    }
};

TEST_F(ReadOnlyRegister, SaysSoOnceAndOffersNoCommandThatWrites)
{
    script.answerMessage(rt::MsgButton::Ok);
    start();
    ASSERT_EQ(script.messages().size(), 1);
    const rt::ShownMessage& m = script.messages().constFirst();
    EXPECT_EQ(m.caption, u"Только чтение"_s);
    EXPECT_TRUE(m.text.startsWith(u"Реестр открыт только для чтения"_s)) << m.text.toStdString();
    EXPECT_EQ(m.icon, rt::MsgIcon::Information);
    EXPECT_EQ(w().statusText(1), u"Только чтение"_s);
    EXPECT_EQ(status(), u"Организаций: %1"_s.arg(SampleCount));

    for (QAction* command : w().WritingCommands())
        EXPECT_FALSE(command->isEnabled()) << command->objectName().toStdString();
    EXPECT_EQ(w().WritingCommands().size(), 10);
    EXPECT_FALSE(w().SpeedButton1->isEnabled());
    for (QAction* command : readingCommands())
        EXPECT_TRUE(command->isEnabled()) << command->objectName().toStdString();
    // The tree's popup does not turn its branch commands back on.
    select(node(1));
    w().pmTreePopup();
    for (QAction* command : {w().N10, w().N11, w().N12, w().N26})
        EXPECT_FALSE(command->isEnabled()) << command->objectName().toStdString();

    // A disabled command does nothing, its shortcut included.
    test::trigger(w().N6);
    test::trigger(w().N29);
    EXPECT_EQ(count(), SampleCount);
    EXPECT_EQ(script.messages().size(), 1);

    // The card opens for reading, without "Сохранить".
    bool canSave = true;
    answerCard(script, canSave);
    test::trigger(w().N20);
    EXPECT_FALSE(canSave);
}

// The counterpart: a register that can be written says nothing and keeps
// every command.
TEST_P(MainWindowTest, AWritableRegisterKeepsItsCommands)
{
    start();
    EXPECT_FALSE(DBMod->ReadOnly);
    EXPECT_EQ(w().statusText(1), QString());
    for (QAction* command : w().WritingCommands())
        EXPECT_TRUE(command->isEnabled()) << command->objectName().toStdString();
    bool canSave = false;
    answerCard(script, canSave);
    test::trigger(w().N20);
    EXPECT_TRUE(canSave);
}

} // namespace
