#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <memory>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace rt {
class Dataset;
class DBCodeCombo;
class DBDateEdit;
class DBCheckBox;
class DBEdit;
class DBLookupCombo;
class DBMemo;
class DBNumberEdit;
class FocusWatch;
} // namespace rt

namespace ui {
class Form;
}

class TOrgDocsLists;
class TOrgEventsLists;
class TOrgNamesList;

// The card window: one organisation, the current row of the data module's
// myOrgs, on five tabs. Every control of the first two tabs and the history
// memo is bound to its column; the card keeps no copy of the data.
// "Сохранить" posts what is pending, "Отменить" (Esc) cancels it (and offers
// to remove a new organisation stored on the way), and the closing check
// stores a valid changed organisation row however the card closes. Every
// opening starts with the focus on the first field of its starting tab. The
// card is created once at start-up and reused; its caller sets the caption,
// which decides the tab guard of a new organisation.
//
// Split by concern: OrgFrmForm.cpp (the form description of the fields),
// OrgFrmLayout.cpp (creating, placing, wiring and binding the controls),
// OrgFrmUnit.cpp (opening, the required-field check, save, cancel, closing,
// tab guard and tab lifecycle), OrgFrmRules.cpp (document kinds, storage
// period, year edits, new-row flags), OrgFrmCommands.cpp (the code and
// address buttons), OrgFrmLists.cpp (the detail lists on their pages, the
// card shown for reading only).
//
// The detail lists live on their own pages: TabSheet2 ("Документы"),
// TabSheet4 ("Мероприятия") and NamesPlace on TabSheet5, above the history
// memo. The card opens, posts, closes and cancels their datasets itself
// (myDocs, myLosses, myChecks, mySeminars, myNames).
class TOrgFrm : public QDialog {
    Q_OBJECT
public:
    // The modal results.
    static constexpr int ResultOk = 1;
    static constexpr int ResultCancel = 2;
    // The tab pages by index.
    enum Page { PageCommon = 0, PageArchive = 1, PageDocs = 2, PageEvents = 3, PageHistory = 4 };

    explicit TOrgFrm(QWidget* parent = nullptr);
    ~TOrgFrm() override;

    // Shows the card modally over the current row of myOrgs with the given
    // caption, turning first to the starting tab. Returns the modal result.
    int ShowCard(const QString& caption, int startTab = PageCommon);
    // The caption that makes leaving the first tab check the required values.
    static QString NewOrganisationCaption();

    // ---- controls (named as in the window's design) ----
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr; // 0 "Общая информация"
    QWidget* TabSheet3 = nullptr; // 1 "Архив организации"
    QWidget* TabSheet2 = nullptr; // 2 "Документы"
    QWidget* TabSheet4 = nullptr; // 3 "Мероприятия"
    QWidget* TabSheet5 = nullptr; // 4 "История организации"

    rt::DBEdit* edCode = nullptr;
    rt::DBEdit* edShortname = nullptr;
    rt::DBDateEdit* dtOrigin = nullptr;
    rt::DBEdit* edAddress = nullptr;
    rt::DBCodeCombo* cbOwnership = nullptr;
    rt::DBCodeCombo* cbProfile = nullptr;
    rt::DBCodeCombo* cbFormR = nullptr;
    rt::DBEdit* edDirector = nullptr;
    rt::DBEdit* edVicedir = nullptr;
    rt::DBEdit* edRespons = nullptr;
    rt::DBMemo* edNotes = nullptr;
    QGroupBox* gbDocTypes = nullptr;
    // CheckBox1 ... CheckBox10: bit i of doctypes is DocTypeBoxes[i].
    std::array<rt::DBCheckBox*, 10> DocTypeBoxes{};

    rt::DBEdit* edRespArch = nullptr;
    rt::DBEdit* edArchAddress = nullptr;
    rt::DBNumberEdit* edFondsCount = nullptr;
    rt::DBNumberEdit* edArea = nullptr;
    rt::DBNumberEdit* edWorkload = nullptr;
    rt::DBNumberEdit* edStaff = nullptr;
    QGroupBox* gbDocYears = nullptr;
    rt::DBNumberEdit* DBNumberEditEh1 = nullptr; // date_regulation
    rt::DBNumberEdit* DBNumberEditEh2 = nullptr; // date_komission
    rt::DBNumberEdit* DBNumberEditEh4 = nullptr; // date_instruction
    rt::DBNumberEdit* DBNumberEditEh3 = nullptr; // date_nomenclature
    rt::DBNumberEdit* edDesc = nullptr;
    rt::DBNumberEdit* edDescLS = nullptr;
    rt::DBNumberEdit* edTrans = nullptr;
    rt::DBNumberEdit* edTransLS = nullptr;
    QGroupBox* gbStoreYears = nullptr;
    rt::DBNumberEdit* edStoreDue = nullptr;
    rt::DBCheckBox* chbTillTerminated = nullptr;
    rt::DBCodeCombo* cbStorage = nullptr;
    rt::DBCodeCombo* cbHeating = nullptr;
    rt::DBCodeCombo* cbStellage = nullptr;
    rt::DBCodeCombo* cbBoards = nullptr;
    rt::DBCheckBox* chbIntruders = nullptr;
    rt::DBCheckBox* chbFires = nullptr;
    rt::DBCheckBox* chbReading = nullptr;
    rt::DBCheckBox* chbRegime = nullptr;

    // The place of the renamings list, above the history memo.
    QWidget* NamesPlace = nullptr;
    // The detail lists on their pages (OrgFrmLists.cpp).
    TOrgDocsLists* DocsLists = nullptr;     // on TabSheet2
    TOrgEventsLists* EventsLists = nullptr; // on TabSheet4
    TOrgNamesList* NamesList = nullptr;     // in NamesPlace
    rt::DBMemo* edHistRefer = nullptr;

    rt::DBLookupCombo* lcbKurator = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnLog = nullptr;

    // The eight year edits, in the order of their groups.
    std::array<rt::DBNumberEdit*, 8> YearEdits() const;
    // The tab whose show handling ran last (its detail datasets are the open ones).
    int ShownTab() const { return shownTab_; }
    // The hint of "Срок вед. хранения".
    QString StorageHint() const;

    // ---- handlers ----
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    // The user asks for tab index: false keeps the current tab in front.
    bool PageControl1Changing(int index);
    // The checks before the organisation is stored: the required values,
    // then ConfirmNewName.
    bool CheckRequiredFields();
    // A new organisation, or a changed name, that is already in the register
    // under the same name written a little differently (current or former):
    // lists them and asks whether to store it all the same. False keeps the
    // card open; a name the user let through is not asked about again.
    bool ConfirmNewName();
    void btnOkClick();
    void btnCancelClick();
    // The organisation's change log (a stored organisation of a register that keeps one).
    void btnLogClick();

    void TabSheet1Hide();
    void TabSheet3Show();
    void TabSheet2Show();
    void TabSheet2Hide();
    void TabSheet4Show();
    void TabSheet4Hide();
    void TabSheet5Show();
    void TabSheet5Hide();

    void gbDocTypesEnter();
    void gbDocTypesExit();
    void cbOwnershipChange();
    void chbTillTerminatedClick();
    // The focus entered a year edit for the reason given: only the user's own
    // move into it (Tab, Shift+Tab, a click, its label's shortcut) fills it in.
    void DateEditEnter(rt::DBNumberEdit* edit, Qt::FocusReason reason);
    void edDescChange(rt::DBNumberEdit* edit);
    void edAddressExit();
    void edCodeEditButtons0Click();
    void edAddressEditButtons0Click();
    void DBEditEh3EditButtons0Click();

    // The default storage term of an ownership code (0: none).
    static int DefaultStoreYears(int ownership);

    // Closing: done() runs the closing check first; the title-bar button
    // closes with the result 2 through the same check; Esc is "Отменить".
    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Keeps the reason of the focus entering a year edit for DateEditEnter.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createDetailLists();
    void connectHandlers();
    void bindControls();
    // A register that cannot be written: every field and list only displays.
    void showReadOnly(bool readOnly);
    // The visible tab changed from the user's pick or the card's own turn.
    void tabChanged(int index);
    // Turns to a tab, running the hide handling of the tab shown before and
    // the show handling of the new one.
    void turnTo(int index);
    // Brings a tab to the front without any tab handling.
    void bringToFront(int index);
    // Hides the card with the result, after the closing check.
    void closeNow(int result);
    // Every opening starts with the focus on the first field of the starting
    // tab; no tab keeps the control last used on it in an earlier opening.
    void focusFirstField(int index);
    // "Отменить" of a new organisation stored during this opening (when the
    // first tab was left), after its pending changes went: asks whether to
    // remove it with its detail rows. title is the name the user saw.
    void offerRemovingNewRow(const QString& title);
    // What the removal question calls the organisation: the name shown, else
    // the code shown (the stored name when both are empty).
    QString newRowTitle() const;
    void runHide(int index);
    void runShow(int index);
    // Posts each dataset that is pending, in order (stops at a refusal).
    static void postPending(std::initializer_list<rt::Dataset*> datasets);
    // Posts a detail dataset if pending, then closes it.
    static void postAndClose(rt::Dataset* dataset);
    static void openDetail(rt::Dataset* dataset);
    // Whether myOrgs is open with a row being edited or inserted.
    static bool orgEditing();
    static bool orgInserting();
    bool anyDocTypeChecked() const;
    // The address dialog composes the line into target.
    void composeAddress(rt::DBEdit* target);
    void storeDueBound(bool bound);

    std::unique_ptr<ui::Form> form_;
    // The name ConfirmNewName was told to store during this opening.
    QString confirmedName_;
    rt::FocusWatch* docTypesWatch_ = nullptr;
    int startTab_ = PageCommon;
    int shownTab_ = PageCommon;
    int visibleTab_ = PageCommon;
    int tabMuted_ = 0;
    bool bound_ = false;
    bool docTypesEntered_ = false;
    bool showingRow_ = false; // the card itself sets "До ликвидации" on opening
    bool closing_ = false;    // hidden or being hidden: focus changes write nothing
    bool openedNew_ = false;  // this opening began on a new organisation row
    Qt::FocusReason yearEnterReason_ = Qt::OtherFocusReason;
};

// The card's instance, created at start-up and living until the end.
extern TOrgFrm* OrgFrm;
