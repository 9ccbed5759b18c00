// The card's opening, its required-field check, save, cancel and closing, the
// tab guard and the tab lifecycle.
#include "ui/card/OrgFrmUnit.h"

#include "reports/DBMod.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/widgets/controls/DBCheckBox.h"
#include "runtime/widgets/controls/DBCodeCombo.h"
#include "runtime/widgets/controls/DBDateEdit.h"
#include "runtime/widgets/controls/DBEdit.h"
#include "ui/common/Command.h"
#include "ui/common/FormTable.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

TOrgFrm* OrgFrm = nullptr;

QString TOrgFrm::NewOrganisationCaption()
{
    return u"Новая организация..."_s;
}

int TOrgFrm::ShowCard(const QString& caption, int startTab)
{
    setWindowTitle(caption);
    startTab_ = startTab;
    return rt::Dialogs::execModal(this);
}

void TOrgFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    ui::runCommand(this, [this] { FormShow(); });
}

void TOrgFrm::FormShow()
{
    closing_ = false;
    confirmedName_.clear();
    bindControls();
    // A register open for reading only has nothing to save to.
    btnOk->setEnabled(!DBMod->ReadOnly);
    showReadOnly(DBMod->ReadOnly);
    if (!DBMod->myVisors->isOpen())
        DBMod->myVisors->open();
    openedNew_ = orgInserting();
    // The starting tab: the tab in front before is left, the starting one shown.
    turnTo(startTab_);
    focusFirstField(startTab_);

    const rt::Dataset* orgs = DBMod->myOrgs;
    const qlonglong kinds = orgs->isOpen() ? rt::asInt(orgs->value(u"doctypes"_s)) : 0;
    for (size_t i = 0; i < DocTypeBoxes.size(); ++i)
        DocTypeBoxes[i]->setChecked((kinds >> i) & 1);
    docTypesEntered_ = false;
    // A change of the box runs its click handling.
    showingRow_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{showingRow_};
    chbTillTerminated->setChecked(orgs->isOpen() && orgs->currentRow() >= 0 &&
                                  rt::asInt(orgs->value(u"store_years"_s)) == 255);
}

void TOrgFrm::focusFirstField(int index)
{
    for (int i = 0; i < PageControl1->count(); ++i)
        if (QWidget* last = PageControl1->widget(i)->focusWidget())
            last->clearFocus();
    // The first control of the tab that the Tab key would reach.
    QWidget* page = PageControl1->widget(index);
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
            w->isEnabled() && w->isVisibleTo(page)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    page->setFocus(Qt::OtherFocusReason);
}

// ---- the required values ---------------------------------------------------------

bool TOrgFrm::CheckRequiredFields()
{
    const struct {
        QWidget* control;
        bool missing;
        QString text;
    } checks[] = {
        {edShortname, edShortname->text().isEmpty(), u"Пожалуйста укажите название организации"_s},
        {cbOwnership, !cbOwnership->isSelected(), u"Вы не указали форму собственности"_s},
        {cbProfile, !cbProfile->isSelected(), u"Пожалуйста, укажите профиль комплектования"_s},
        {cbFormR, !cbFormR->isSelected(), u"Вы не указали форму приёма"_s},
    };
    for (const auto& c : checks) {
        if (!c.missing)
            continue;
        // The control to fix lies on the first tab: the user is to see it.
        if (PageControl1->currentIndex() != PageCommon)
            bringToFront(PageCommon);
        rt::Dialogs::message(this, u"Внимание!"_s, c.text, rt::MsgIcon::Warning, rt::MsgButton::Ok);
        c.control->setFocus();
        return false;
    }
    return ConfirmNewName();
}

bool TOrgFrm::ConfirmNewName()
{
    const QString name = edShortname->text();
    if (!orgEditing() || name == confirmedName_)
        return true;
    const QList<TDBModData::SameName> same = DBMod->SameNamesBeforePost(name);
    if (same.isEmpty())
        return true;
    QStringList lines;
    for (const TDBModData::SameName& org : same)
        lines << org.code + u" — "_s + org.shortname +
                     (org.formerName.isEmpty() ? QString()
                                               : u" (прежнее название: "_s + org.formerName + u')');
    const QString text = (same.size() == 1 ? u"В реестре уже есть организация с таким названием:\n\n"_s
                                           : u"В реестре уже есть организации с таким названием:\n\n"_s) +
                         lines.join(u'\n') + u"\n\nВсё равно сохранить?"_s;
    if (rt::Dialogs::message(this, u"Внимание"_s, text, rt::MsgIcon::Warning,
                             rt::MsgButton::Yes | rt::MsgButton::No, 1090) != rt::MsgButton::Yes) {
        if (PageControl1->currentIndex() != PageCommon)
            bringToFront(PageCommon);
        edShortname->setFocus();
        return false;
    }
    confirmedName_ = name;
    return true;
}

// ---- save, cancel, closing -------------------------------------------------------

bool TOrgFrm::orgEditing()
{
    return DBMod && DBMod->myOrgs->isOpen() && DBMod->myOrgs->isEditing();
}

bool TOrgFrm::orgInserting()
{
    return DBMod && DBMod->myOrgs->state() == rt::DatasetState::Insert;
}

void TOrgFrm::postPending(std::initializer_list<rt::Dataset*> datasets)
{
    for (rt::Dataset* ds : datasets)
        if (ds->isOpen() && ds->isEditing())
            ds->post();
}

void TOrgFrm::btnOkClick()
{
    if (!CheckRequiredFields())
        return;
    postPending(
        {DBMod->myOrgs, DBMod->myDocs, DBMod->myNames, DBMod->myChecks, DBMod->mySeminars, DBMod->myLosses});
    done(ResultOk);
}

void TOrgFrm::btnCancelClick()
{
    setResult(ResultCancel);
    // Boxes changed in the document-kinds group go with the rest.
    docTypesEntered_ = false;
    // A new row still unstored goes with the cancel; one stored on the way stays.
    const bool storedNew = openedNew_ && !orgInserting();
    const QString title = newRowTitle();
    for (rt::Dataset* ds :
         {DBMod->myOrgs, DBMod->myChecks, DBMod->myLosses, DBMod->myNames, DBMod->mySeminars, DBMod->myDocs})
        if (ds->isOpen() && ds->isEditing())
            ds->cancel();
    // A date typed to no real day goes too: the field shows what is stored.
    dtOrigin->link().show();
    if (storedNew)
        offerRemovingNewRow(title);
    done(ResultCancel);
}

QString TOrgFrm::newRowTitle() const
{
    for (const rt::DBEdit* edit : {edShortname, edCode})
        if (const QString text = edit->text().trimmed(); !text.isEmpty())
            return text;
    return QString();
}

void TOrgFrm::offerRemovingNewRow(const QString& title)
{
    const rt::Dataset* orgs = DBMod->myOrgs;
    if (!orgs->isOpen() || orgs->currentRow() < 0 || !orgs->value(u"id"_s).isValid())
        return;
    const QString name = title.isEmpty() ? rt::asText(orgs->value(u"shortname"_s)).trimmed() : title;
    if (rt::Dialogs::message(this, u"Удаление"_s, u"Удалить новую организацию «%1» и её записи?"_s.arg(name),
                             rt::MsgIcon::Warning,
                             rt::MsgButton::Yes | rt::MsgButton::No) != rt::MsgButton::Yes)
        return;
    DBMod->DeleteNewOrganisation();
}

bool TOrgFrm::FormCloseQuery()
{
    // Closing leaves the document-kinds group: its boxes reach the column first.
    if (docTypesEntered_)
        gbDocTypesExit();
    // A date typed to no real day (31.02) is refused however the card closes,
    // as leaving the field refuses it; it is never dropped without a word.
    if (dtOrigin->holdsInvalidDate()) {
        turnTo(PageCommon);
        dtOrigin->settle();
        dtOrigin->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!orgEditing())
        return true;
    if (!CheckRequiredFields())
        return false;
    DBMod->myOrgs->post();
    return true;
}

void TOrgFrm::done(int result)
{
    // A refused post leaves the card open (the handler's guard shows it).
    if (!FormCloseQuery())
        return;
    closeNow(result);
}

void TOrgFrm::closeNow(int result)
{
    // The focus leaving the card as it hides writes nothing more.
    closing_ = true;
    QDialog::done(result);
}

void TOrgFrm::reject()
{
    ui::runCommand(this, [this] { btnCancelClick(); });
}

void TOrgFrm::closeEvent(QCloseEvent* event)
{
    if (!isVisible()) {
        event->accept();
        return;
    }
    // The title-bar button: a valid changed organisation row is stored, and
    // the result is still "cancel".
    bool canClose = false;
    ui::runCommand(this, [&] { canClose = FormCloseQuery(); });
    if (!canClose) {
        event->ignore();
        return;
    }
    closeNow(ResultCancel);
    event->accept();
}

// ---- tabs ------------------------------------------------------------------------

bool TOrgFrm::PageControl1Changing(int index)
{
    if (visibleTab_ != PageCommon || index == PageCommon || windowTitle() != NewOrganisationCaption())
        return true;
    return CheckRequiredFields();
}

void TOrgFrm::tabChanged(int index)
{
    if (tabMuted_ > 0)
        return;
    // The user picked a tab. The guard's message must not stand over the tab
    // asked for: the tab left comes back to the front while it runs.
    const int from = visibleTab_;
    bringToFront(from);
    if (!PageControl1Changing(index))
        return;
    turnTo(index);
}

void TOrgFrm::bringToFront(int index)
{
    ++tabMuted_;
    PageControl1->setCurrentIndex(index);
    --tabMuted_;
    visibleTab_ = index;
}

void TOrgFrm::turnTo(int index)
{
    bringToFront(index);
    if (shownTab_ == index)
        return;
    const int left = shownTab_;
    shownTab_ = index;
    // A refusal while leaving is shown; the new tab still comes to the front
    // and the datasets that were not closed stay open.
    ui::runCommand(this, [&] { runHide(left); });
    runShow(index);
}

void TOrgFrm::runHide(int index)
{
    switch (index) {
    case PageCommon:
        TabSheet1Hide();
        break;
    case PageDocs:
        TabSheet2Hide();
        break;
    case PageEvents:
        TabSheet4Hide();
        break;
    case PageHistory:
        TabSheet5Hide();
        break;
    default:
        break;
    }
}

void TOrgFrm::runShow(int index)
{
    switch (index) {
    case PageArchive:
        TabSheet3Show();
        break;
    case PageDocs:
        TabSheet2Show();
        break;
    case PageEvents:
        TabSheet4Show();
        break;
    case PageHistory:
        TabSheet5Show();
        break;
    default:
        break;
    }
}

void TOrgFrm::openDetail(rt::Dataset* dataset)
{
    if (!dataset->isOpen())
        dataset->open();
}

void TOrgFrm::postAndClose(rt::Dataset* dataset)
{
    postPending({dataset});
    dataset->close();
}

bool TOrgFrm::anyDocTypeChecked() const
{
    for (const rt::DBCheckBox* box : DocTypeBoxes)
        if (box->isChecked())
            return true;
    return false;
}

void TOrgFrm::TabSheet1Hide()
{
    // Leaving the tab leaves the document-kinds group too.
    if (docTypesEntered_)
        gbDocTypesExit();
    if (orgInserting() && anyDocTypeChecked())
        DBMod->myOrgs->post();
}

void TOrgFrm::TabSheet3Show()
{
    if (orgInserting())
        for (rt::DBCheckBox* box : {chbIntruders, chbFires, chbReading, chbRegime})
            box->store(false);
    gbStoreYears->setToolTip(StorageHint());
}

void TOrgFrm::TabSheet2Show()
{
    openDetail(DBMod->myDocs);
    openDetail(DBMod->myLosses);
}

void TOrgFrm::TabSheet2Hide()
{
    postAndClose(DBMod->myDocs);
    postAndClose(DBMod->myLosses);
}

void TOrgFrm::TabSheet4Show()
{
    openDetail(DBMod->myChecks);
    openDetail(DBMod->mySeminars);
}

void TOrgFrm::TabSheet4Hide()
{
    postAndClose(DBMod->myChecks);
    postAndClose(DBMod->mySeminars);
}

void TOrgFrm::TabSheet5Show()
{
    openDetail(DBMod->myNames);
}

void TOrgFrm::TabSheet5Hide()
{
    postAndClose(DBMod->myNames);
}
