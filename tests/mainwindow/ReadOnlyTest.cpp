// A register the program may only read: said once at start, the commands
// that write are off and the status bar says "Только чтение".
#include "MainWindowFixture.h"

#include "data/NameFolds.h"
#include "runtime/widgets/controls/DBCheckBox.h"
#include "runtime/widgets/controls/DBCodeCombo.h"
#include "runtime/widgets/controls/DBDateEdit.h"
#include "runtime/widgets/controls/DBEdit.h"
#include "runtime/widgets/controls/DBNumberEdit.h"
#include "runtime/widgets/grid/DBGrid.h"
#include "ui/card/OrgDocsLists.h"
#include "ui/card/OrgEventsLists.h"
#include "ui/card/OrgFrmUnit.h"
#include "ui/card/OrgNamesList.h"

#include <QAction>
#include <QDialog>
#include <QTest>
#include <QToolButton>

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

// What of the card the user could change: a field typed into, a list chosen
// from, a button that adds a row, a grid's cell.
struct CardEditability {
    bool nameTyped = false; // typing into the short name changed its text
    bool addressTyped = false;
    bool originTyped = false;
    bool notesTyped = false;
    bool codeReadOnly = false;
    bool codeButton = false;
    bool ownershipList = false;
    bool docKindBox = false;
    bool storeYears = false;
    bool gridsEditable = false;
    bool rowButtons = false;
};

CardEditability editability()
{
    CardEditability e;
    const auto typed = [](QWidget* control, auto text) {
        const auto before = text();
        control->setFocus();
        QTest::keyClicks(control, u"9"_s);
        return text() != before;
    };
    OrgFrm->PageControl1->setCurrentIndex(TOrgFrm::PageCommon);
    e.nameTyped = typed(OrgFrm->edShortname, [] { return OrgFrm->edShortname->text(); });
    e.addressTyped = typed(OrgFrm->edAddress, [] { return OrgFrm->edAddress->text(); });
    e.originTyped = typed(OrgFrm->dtOrigin, [] { return OrgFrm->dtOrigin->text(); });
    e.notesTyped = typed(OrgFrm->edNotes, [] { return OrgFrm->edNotes->toPlainText(); });
    e.codeReadOnly = OrgFrm->edCode->isReadOnly();
    e.codeButton = OrgFrm->edCode->editButton()->isEnabled();
    e.ownershipList = OrgFrm->cbOwnership->isEnabled();
    e.docKindBox = OrgFrm->DocTypeBoxes[0]->isEnabled();
    e.storeYears = !OrgFrm->edDesc->isReadOnly();
    e.gridsEditable =
        !OrgFrm->DocsLists->grDocs->isReadOnly() && !OrgFrm->DocsLists->grDocLoss->isReadOnly() &&
        !OrgFrm->EventsLists->grChecks->isReadOnly() && !OrgFrm->EventsLists->grSeminar->isReadOnly() &&
        !OrgFrm->NamesList->grNames->isReadOnly();
    e.rowButtons =
        OrgFrm->DocsLists->btnNewDocs->isEnabled() && OrgFrm->EventsLists->btnNewCheck->isEnabled() &&
        OrgFrm->EventsLists->btnNewSeminar->isEnabled() && OrgFrm->NamesList->btnNewName->isEnabled();
    return e;
}

// The card opened next reports what could be changed in it, then closes with
// "Отменить".
void answerCardEditability(rt::DialogScript& script, CardEditability& seen)
{
    script.answerModal([&seen](QDialog* card) {
        card->show();
        seen = editability();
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

// On a register that cannot be written, the card only displays: nothing
// typed, chosen or added there could be stored anyway.
TEST_F(ReadOnlyRegister, TheCardOnlyDisplays)
{
    script.answerMessage(rt::MsgButton::Ok);
    start();
    CardEditability seen;
    seen.codeButton = seen.ownershipList = seen.gridsEditable = seen.rowButtons = true;
    answerCardEditability(script, seen);
    test::trigger(w().N20);
    EXPECT_FALSE(seen.nameTyped);
    EXPECT_FALSE(seen.addressTyped);
    EXPECT_FALSE(seen.originTyped);
    EXPECT_FALSE(seen.notesTyped);
    EXPECT_TRUE(seen.codeReadOnly);
    EXPECT_FALSE(seen.codeButton);
    EXPECT_FALSE(seen.ownershipList);
    EXPECT_FALSE(seen.docKindBox);
    EXPECT_FALSE(seen.storeYears);
    EXPECT_FALSE(seen.gridsEditable);
    EXPECT_FALSE(seen.rowButtons);
    EXPECT_FALSE(orgs().isModified());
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

    // Its card edits, the code field alone read-only as always.
    CardEditability seen;
    answerCardEditability(script, seen);
    test::trigger(w().N20);
    EXPECT_TRUE(seen.nameTyped);
    EXPECT_TRUE(seen.addressTyped);
    EXPECT_TRUE(seen.originTyped);
    EXPECT_TRUE(seen.notesTyped);
    EXPECT_TRUE(seen.codeReadOnly);
    EXPECT_TRUE(seen.codeButton);
    EXPECT_TRUE(seen.ownershipList);
    EXPECT_TRUE(seen.docKindBox);
    EXPECT_TRUE(seen.storeYears);
    EXPECT_TRUE(seen.gridsEditable);
    EXPECT_TRUE(seen.rowButtons);
}

// The folded names' table dropped by hand and its triggers not to be
// dropped (another program holds the lock past the wait): every save would
// fail, so the register opens read-only and says why.
class OrphanNameFoldTriggers : public MainWindowTest {
protected:
    void seed(rt::Connection& db) override
    {
        seedSample(db);
        data::createNameFolds(db);
        db.exec(u"DROP TABLE name_folds"_s);
    }
};

TEST_P(OrphanNameFoldTriggers, ThatCannotGoMakeTheRegisterReadOnlyAndSayWhy)
{
    rt::Connection other;
    reg->open(other);
    std::optional<rt::Transaction> lock;
    lock.emplace(other, rt::Transaction::Write);
    other.exec(u"UPDATE organisations SET code = code WHERE id = 1"_s);
    TDBMod::BusyRetryMs = 200;
    script.answerMessage(rt::MsgButton::Ok);
    start();
    TDBMod::BusyRetryMs = 5000;
    lock.reset();
    ASSERT_EQ(script.messages().size(), 1);
    const QString text = script.messages().constFirst().text;
    EXPECT_TRUE(text.startsWith(u"Реестр открыт только для чтения: таблица name_folds удалена, а её триггеры "
                                u"остались, и убрать их не удалось ("_s))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(u"). Смотреть записи и составлять отчёты можно; чтобы сохранять изменения, "
                              u"выполните talven-admin upgrade."_s))
        << text.toStdString();
    EXPECT_EQ(w().statusText(1), u"Только чтение"_s);
    for (QAction* command : w().WritingCommands())
        EXPECT_FALSE(command->isEnabled()) << command->objectName().toStdString();
}

TALVEN_ON_BOTH_ENGINES(OrphanNameFoldTriggers);

} // namespace
