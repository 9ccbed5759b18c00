#pragma once

#include <QDate>
#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QColor;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTimer;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class FilterPartList;

namespace ui {
class Form;
}

namespace rt {
class DBGrid;
class DBCodeCombo;
class DBEdit;
class DBLookupCombo;
class StatusNote;
} // namespace rt

// The main window: the branch tree on the left, the organisations list with
// its details panel in the middle, the storage-conditions panel on the right,
// the search and drop-down filters above and the count in the status bar.
//
// The window keeps no data of its own: the list is the data module's myOrgs.
// Its handlers are split by responsibility: MainLayout.cpp (controls, menus),
// MainList.cpp (start-up and list commands), MainTree.cpp (tree commands),
// MainFilters.cpp (filter parts, search, ordering), MainViews.cpp (control
// views and row colours), MainCommands.cpp (export, reports and backup,
// handed over to the data module), MainAutoBackup.cpp (the day's automatic
// backup copy at start).
class TMainFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainFrm(QWidget* parent = nullptr);
    ~TMainFrm() override;

    // ---- controls (named as in the window's design) ----
    QFrame* pnlTop = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLineEdit* edSearch = nullptr;
    QComboBox* cbOwnership = nullptr;
    QComboBox* cbVisors = nullptr;
    QWidget* Panel2 = nullptr;
    QTreeWidget* tvNavTree = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel3 = nullptr;
    rt::DBGrid* MainGrid = nullptr;
    QGroupBox* gbDetails = nullptr;
    rt::DBCodeCombo* dcbOwnership = nullptr;
    rt::DBCodeCombo* cbFormRecieve = nullptr;
    rt::DBEdit* edDirector = nullptr;
    rt::DBCodeCombo* dcbProfile = nullptr;
    rt::DBLookupCombo* lcbKurator = nullptr;
    rt::DBEdit* edResponsPerson = nullptr;
    // In the details panel, while the name condition is in force and the
    // current organisation was found by a former name: that name and its dates.
    QLabel* lbFormerName = nullptr;
    QGroupBox* gbSelect = nullptr;
    QComboBox* cbStorage = nullptr;
    QComboBox* cbHeating = nullptr;
    QComboBox* cbFire = nullptr;
    QComboBox* cbIntruders = nullptr;
    QComboBox* cbRegime = nullptr;
    QComboBox* cbReading = nullptr;
    QComboBox* cbStellage = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;
    QStatusBar* stbStatus = nullptr;
    // The start's notes, for a while after the panels.
    rt::StatusNote* stbNote = nullptr;

    // ---- menus ----
    QMenuBar* MainMenu1 = nullptr;
    QMenu* pmTree = nullptr;
    QMenu* pmGrid = nullptr;
    // Main menu items.
    QAction* miRefresh = nullptr;   // "Обновить" (F5) in "Вид"
    QAction* miChangeLog = nullptr; // "Журнал изменений" in "Вид"
    QAction *N1 = nullptr, *N6 = nullptr, *N38 = nullptr, *N22 = nullptr, *N7 = nullptr, *N16 = nullptr,
            *N13 = nullptr, *N17 = nullptr, *miBackup = nullptr, *N8 = nullptr;
    QAction *N2 = nullptr, *N19 = nullptr, *N37 = nullptr, *N9 = nullptr, *N24 = nullptr, *N44 = nullptr,
            *N45 = nullptr, *N42 = nullptr, *N43 = nullptr, *N35 = nullptr, *N36 = nullptr, *N41 = nullptr,
            *N30 = nullptr, *N31 = nullptr;
    QAction *N14 = nullptr, *N15 = nullptr, *N18 = nullptr, *N23 = nullptr, *N40 = nullptr;
    QAction *N21 = nullptr, *N25 = nullptr, *N27 = nullptr;
    QAction *N3 = nullptr, *N4 = nullptr, *N5 = nullptr;
    // Tree popup items.
    QAction *N10 = nullptr, *N11 = nullptr, *N12 = nullptr, *N26 = nullptr, *N32 = nullptr, *N33 = nullptr,
            *N34 = nullptr;
    // Grid popup items.
    QAction *N20 = nullptr, *N28 = nullptr, *N29 = nullptr, *N39 = nullptr;

    // The narrowest the name column "Название" gets: the other columns keep
    // their widths, and the list scrolls sideways before the name goes below it.
    static constexpr int NameColumnMinWidth = 150;
    // The height of the details panel (taller while it shows a former name).
    static constexpr int DetailsHeight = 108;

    // The storage part names, indexed by the tag of the storage combos.
    static const std::array<QString, 7>& StorageFilterColumns();

    // The first status-bar panel's text, and the others (kept empty).
    QString statusText(int panel = 0) const;
    // Shown at start in the status bar when the register keeps no change log.
    static QString NoChangeLogNote();
    // How long a note of the start shows beside the panels.
    static constexpr int NoteMs = 30000;
    // The filter parts (null until the window was first shown).
    FilterPartList* filterParts() const { return FilterParts.get(); }

    // ---- window handlers ----
    void FormCreate();
    void FormShow();
    void ShowOrgCount();
    // The commands that write to the register (new, delete, branches,
    // supervisors, parameters), disabled while it is open for reading only.
    QList<QAction*> WritingCommands() const;
    // Says once that the register is open for reading only, disables the
    // commands that write and shows "Только чтение" in the status bar.
    void ShowReadOnly();

    // ---- list commands ----
    void MainGridDblClick();
    void N20Click();
    void N6Click();
    void SpeedButton1Click();
    void N29Click();
    void N31Click();
    void N19Click();
    void N8Click();

    // ---- commands that hand over (MainCommands.cpp) ----
    void N22Click();
    void N23Click();
    void N18Click();
    void N15Click();
    void miBackupClick();
    void N13Click();
    void N16Click();
    // The folder the backup's save dialog starts in.
    static QString DocumentsFolder();
    // The ids of the organisations of the list, in the order shown.
    QList<qlonglong> ShownOrganisationIds() const;

    // ---- the automatic backup copy (MainAutoBackup.cpp) ----
    // Whether a start makes the day's automatic copy (talven.ini [BACKUP]
    // still decides; benchmarks of other things turn it off).
    static inline bool AutoBackupAtStart = true;
    // The day the copies are named by (tests give a fake clock).
    static inline std::function<QDate()> AutoBackupClock = &QDate::currentDate;
    // At the end of the start: when a copy is due, queues it behind the
    // first paint of the list.
    void QueueAutoBackup();
    // Writes the day's copy with the progress display and rotates the older
    // ones; a failure is said once, in a message and the status bar, and the
    // program goes on.
    void RunAutoBackup();
    // The folder the copies go to: talven.ini [BACKUP] folder, relative to the
    // register's folder (on a server: the working directory).
    static QString AutoBackupFolder();
    static QString AutoBackupNote(const QString& fileName);
    static QString AutoBackupFailedNote();

    // ---- settings dialogs and the charts window (MainDialogs.cpp) ----
    void N25Click();
    void N27Click();
    void N40Click();
    // The register's change log, deleted organisations included.
    void miChangeLogClick();

    // ---- help and About (MainHelp.cpp) ----
    void N4Click();
    void N5Click();

    // ---- tree commands ----
    void pmTreePopup();
    void tvNavTreeContextPopup(const QPoint& pos);
    void tvNavTreeExpanding(QTreeWidgetItem* node);
    void N10Click();
    void N11Click();
    void N12Click();
    void N26Click();
    void N33Click();
    void N34Click();

    // ---- filters, search and ordering ----
    QString ComposeFilter() const;
    void SetFilterPart(const QString& name, const QString& suffix);
    void ApplyFilter();
    void tvNavTreeChange();
    // The list's branch condition for a node of the tree; false when the node
    // leaves the list as it is (none, or a branch without loaded sub-branches).
    bool SetSubBranchPart(const QTreeWidgetItem* node);
    // The tree brought up to the branches table (another program may have
    // changed it), with the branch condition following the chosen node.
    // Returns whether the tree was rebuilt.
    bool RefreshNavTree();
    void cbVisorsChange();
    void cbOwnershipChange();
    void edSearchEnter();
    void edSearchChange();
    // Returns true when the key was taken (Enter, Esc); other keys go to the box.
    bool edSearchKeyPress(int key);
    // Shows or hides lbFormerName for the current organisation.
    void ShowFormerName();
    void N38Click();
    void SelectChange(QComboBox* combo);
    void btnOkClick();
    void btnCloseClick();
    void N39Click();
    void pmGridPopup();
    void MainGridSortMarkingChanged();

    // ---- changes made by other programs (MainRefresh.cpp) ----
    // How often the window asks whether another program changed the register.
    static constexpr int ChangeCheckMs = 300;
    // A list whose last run took longer is not run again by itself: the
    // status bar says the data changed and F5 runs it (tests change it).
    static inline qint64 QuickRunMs = 300;
    static QString ChangedNote();
    // F5: runs the list again, keeping the current row, order and scroll.
    void miRefreshClick();
    // The idle check: another program's change runs the list again (a quick
    // one) or shows the note (a long one). Nothing while a card or another
    // modal window is open or a row is pending.
    void CheckForeignChanges();
    // Before a card opens: its organisation read afresh; false (and the list
    // run again) when another program deleted it.
    bool ReadCardRowAfresh();

    // ---- control views (MainViews.cpp) ----
    void N9Click();
    void N24Click();
    void N44Click();
    void N45Click();
    void N42Click();
    void N43Click();
    void N36Click();
    void N41Click();
    // The background of a list row by its overdue years (invalid: the grid's own).
    QColor MainGridGetCellParams(int row) const;
    // "Запланировать проверку...": the card on "Мероприятия" with a new check.
    void N28Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createTopPanel();
    void createDetails();
    void createSelectPanel();
    void createMenus();
    void createPopupMenus();
    void connectHandlers();
    void viewItemChosen(QAction* item);
    void bindControls();
    // Adds the label and combo of the panel's condition number tag.
    QComboBox* addStorageCombo(QWidget* box, int tag);

    // The selected node of tvNavTree and its level (-1: none).
    QTreeWidgetItem* selectedNode() const;

    void refreshList();
    void noteRun(qint64 ms);

    std::unique_ptr<FilterPartList> FilterParts;
    // The search text of the name condition last set by Enter.
    QString searchText_;
    QTimer* changeWatch_ = nullptr;
    qlonglong seenVersion_ = -1;
    qint64 lastRunMs_ = 0;
    std::unique_ptr<ui::Form> details_;
    std::array<QLabel*, 3> statusPanels_{};
    void SetStatusPanel(int panel, const QString& text);
    void ShowStatusPanels();
    QList<QComboBox*> storageCombos_;
    bool shown_ = false;
    bool treeChangeMuted_ = false;
};

// The main window's instance, created first at start-up and living until the end.
extern TMainFrm* MainFrm;
