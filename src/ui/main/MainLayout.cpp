// The main window's controls, menus and the wiring of their handlers.
#include "ui/main/Main.h"

#include "data/CodeLists.h"
#include "reports/DBMod.h"
#include "runtime/help/HelpSystem.h"
#include "runtime/ui/Accessible.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/ui/Fonts.h"
#include "runtime/ui/HelpContext.h"
#include "runtime/ui/StatusNote.h"
#include "runtime/widgets/controls/DBCodeCombo.h"
#include "runtime/widgets/controls/DBEdit.h"
#include "runtime/widgets/controls/DBLookupCombo.h"
#include "runtime/widgets/controls/FullTextToolTips.h"
#include "runtime/widgets/controls/SplitterLimit.h"
#include "runtime/widgets/grid/DBGrid.h"
#include "runtime/widgets/grid/GridFindDialog.h"
#include "runtime/widgets/grid/GridHeaderView.h"
#include "ui/common/Command.h"
#include "ui/common/FormTable.h"
#include "ui/main/FilterParts.h"
#include "ui/main/SPHTMLHelp.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TMainFrm* MainFrm = nullptr;

namespace {

// Tahoma (installed, or the copy of fonts-wine), else a sans font of similar
// width (the columns' widths are set for it), else the desktop's own sans font.
QFont windowFont(int pointSize)
{
    QFont font = rt::designFont();
    font.setPointSize(pointSize);
    return font;
}

// The 24 x 24 picture of "Ввести новую организацию": a card with a green plus.
QIcon newOrganisationIcon()
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The card.
    p.setPen(QPen(QColor(70, 90, 130), 1));
    p.setBrush(QColor(250, 250, 240));
    p.drawRoundedRect(QRectF(2.5, 3.5, 15, 18), 1.5, 1.5);
    p.setPen(QPen(QColor(120, 135, 165), 1));
    for (int y = 8; y <= 17; y += 3)
        p.drawLine(QPointF(5, y + 0.5), QPointF(15, y + 0.5));
    // The plus.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 150, 50));
    p.drawEllipse(QRectF(11, 11, 12, 12));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(16, 13, 2, 8));
    p.drawRect(QRectF(13, 16, 8, 2));
    p.end();
    return QIcon(pixmap);
}

// A palette whose disabled colours are the active ones: controls that only
// display a value read as well as editable ones.
QPalette readableWhenDisabled(QPalette palette)
{
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        if (r != QPalette::NoRole)
            palette.setColor(QPalette::Disabled, r, palette.color(QPalette::Active, r));
    }
    return palette;
}

// The details panel: six fields of the current organisation, labels over
// controls in two rows of three columns starting at 8, 192 and 352 pixels;
// the text fields of the third column stretch to the right edge.
const ui::FormDescription& detailsForm()
{
    using ui::FieldKind;
    static const ui::FormDescription form{
        .fields =
            {
                {.control = "dcbOwnership",
                 .column = u"ownership"_s,
                 .kind = FieldKind::CodeList,
                 .label = u"Форма собственности"_s,
                 .row = 0,
                 .col = 0,
                 .list = &codes::ownership(),
                 .width = 176},
                {.control = "cbFormRecieve",
                 .column = u"form_recieve"_s,
                 .kind = FieldKind::CodeList,
                 .label = u"Форма приёма док-тов"_s,
                 .row = 0,
                 .col = 1,
                 .list = &codes::formReceive(),
                 .width = 152},
                {.control = "edDirector",
                 .column = u"director"_s,
                 .kind = FieldKind::Text,
                 .label = u"Директор"_s,
                 .row = 0,
                 .col = 2},
                {.control = "dcbProfile",
                 .column = u"profile"_s,
                 .kind = FieldKind::CodeList,
                 .label = u"Профиль комплектования"_s,
                 .row = 1,
                 .col = 0,
                 .list = &codes::profile(),
                 .width = 176},
                {.control = "lcbKurator",
                 .column = u"kurator_id"_s,
                 .kind = FieldKind::Lookup,
                 .label = u"Куратор"_s,
                 .row = 1,
                 .col = 1,
                 .lookup = {u"srcVisors"_s, u"id"_s, u"name"_s},
                 .width = 152},
                {.control = "edResponsPerson",
                 .column = u"arch_responsible"_s,
                 .kind = FieldKind::Text,
                 .label = u"Ответственный за архив"_s,
                 .row = 1,
                 .col = 2,
                 .readOnly = true},
            },
    };
    return form;
}

QLabel* label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    return l;
}

// The items of a code list with their texts in lower case.
codes::List lowered(codes::List list)
{
    for (codes::Item& item : list)
        item.text = item.text.toLower();
    return list;
}

// One condition of the storage-conditions panel: its combo, label, the column
// its condition compares and its items, each carrying the code the card
// stores for it. The combo's tag is its position in the panel.
struct StorageCondition {
    const char* control;
    QString label;
    QString column;
    codes::List items;
};

const std::array<StorageCondition, 7>& storageConditions()
{
    // The flags' texts are the panel's own; the card shows flags as check boxes.
    static const codes::List presence{{0, u"нет"_s}, {1, u"есть"_s}};
    static const std::array<StorageCondition, 7> conditions{{
        {"cbStorage", u"Хранилище"_s, u"storage"_s, codes::storage()},
        {"cbHeating", u"Отопление"_s, u"heating"_s, lowered(codes::heating())},
        {"cbFire", u"Пожарная сигнализация"_s, u"fire_signals"_s, presence},
        {"cbIntruders", u"Охранная сигнализация"_s, u"intr_signals"_s, presence},
        {"cbRegime",
         u"Темп.-влажн. режим"_s,
         u"th_regime"_s,
         {{0, u"не соблюдается"_s}, {1, u"соблюдается"_s}}},
        {"cbReading", u"Читальный зал"_s, u"reading_hall"_s, {{0, u"Нет"_s}, {1, u"Есть"_s}}},
        // Metal shelving only, compared with the card's code for it.
        {"cbStellage", u"Стеллажи"_s, u"stellage"_s,
         lowered({{codes::MetalShelving, codes::textOf(codes::shelving(), codes::MetalShelving)}})},
    }};
    return conditions;
}

} // namespace

const std::array<QString, 7>& TMainFrm::StorageFilterColumns()
{
    static const std::array<QString, 7> columns = [] {
        std::array<QString, 7> names;
        for (size_t tag = 0; tag < names.size(); ++tag)
            names[tag] = storageConditions().at(tag).column;
        return names;
    }();
    return columns;
}

TMainFrm::TMainFrm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(u"MainFrm"_s);
    setWindowTitle(u"Тальвен"_s);
    rt::setHelpContext(this, 1030);
    setFont(windowFont(8));

    createControls();
    createMenus();
    createPopupMenus();
    connectHandlers();

    resize(776, 546);
    setMinimumSize(745, 250);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // The list, not the search box, has the focus when the window first shows
    // (the search box clears its prompt when it gets the focus).
    MainGrid->setFocus();

    FormCreate();
}

TMainFrm::~TMainFrm() = default;

void TMainFrm::createControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(u"central"_s);
    setCentralWidget(central);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);

    createTopPanel();
    centralLayout->addWidget(pnlTop);

    Panel2 = new QWidget(central);
    Panel2->setObjectName(u"Panel2"_s);
    auto* panel2Layout = new QHBoxLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    panel2Layout->setSpacing(0);
    centralLayout->addWidget(Panel2, 1);

    Splitter1 = new QSplitter(Qt::Horizontal, Panel2);
    Splitter1->setObjectName(u"Splitter1"_s);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setHandleWidth(4);
    Splitter1->setFrameShape(QFrame::NoFrame);

    tvNavTree = new QTreeWidget(Splitter1);
    tvNavTree->setObjectName(u"tvNavTree"_s);
    // No label stands beside the tree or the list: they are named as the
    // "Вид" menu and the export call them.
    tvNavTree->setAccessibleName(u"Отраслевой рубрикатор"_s);
    tvNavTree->setHeaderHidden(true);
    tvNavTree->setColumnCount(1);
    tvNavTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvNavTree->setContextMenuPolicy(Qt::CustomContextMenu);
    tvNavTree->setMinimumWidth(50);
    tvNavTree->setMaximumWidth(400);
    rt::setHelpContext(tvNavTree, 1050);
    // The selection stays visible when the tree loses the focus.
    {
        QPalette pal = tvNavTree->palette();
        pal.setColor(QPalette::Inactive, QPalette::Highlight,
                     pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     pal.color(QPalette::Active, QPalette::HighlightedText));
        tvNavTree->setPalette(pal);
    }

    Panel3 = new QWidget(Splitter1);
    Panel3->setObjectName(u"Panel3"_s);
    // No minimum width of its own: the splitter keeps Panel3 at its content's
    // minimum (the grid's, and the details panel's fields while it is shown),
    // so the fields never overlap; that minimum is above the splitter's 50 pixels.
    auto* panel3Layout = new QVBoxLayout(Panel3);
    panel3Layout->setContentsMargins(0, 0, 0, 0);
    panel3Layout->setSpacing(2);

    MainGrid = new rt::DBGrid(Panel3);
    MainGrid->setObjectName(u"MainGrid"_s);
    MainGrid->setAccessibleName(u"Список организаций"_s);
    MainGrid->setReadOnly(true);
    MainGrid->setRowIndicator(true);
    MainGrid->setGridLines(true);
    MainGrid->setFitColumnsToWidth(true);
    MainGrid->setFrameShape(QFrame::StyledPanel);
    MainGrid->setGridFont(windowFont(10));
    MainGrid->setTitleFont(windowFont(9));
    MainGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    MainGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    {
        using rt::GridColumn;
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        QList<GridColumn> columns;
        auto column = [&](const QString& field, const QString& title, int width, int min, int max,
                          bool clickable, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
            GridColumn c;
            c.field = field;
            c.title = title;
            c.width = width;
            c.minWidth = min;
            c.maxWidth = max;
            c.titleClickable = clickable;
            c.alignment = align;
            c.readOnly = true;
            columns.append(c);
        };
        column(u"code"_s, u"Код"_s, 65, 65, 85, true);
        column(u"shortname"_s, u"Название"_s, 268, NameColumnMinWidth, 0, true);
        columns.last().fill = true; // the name takes what the others leave
        column(u"date_description"_s, u"Год описания|Упр."_s, 55, 50, 55, true);
        column(u"year_description_ls"_s, u"Год описания|ЛС"_s, 55, 50, 55, false);
        column(u"date_movement"_s, u"Год передачи|Упр."_s, 55, 50, 55, true);
        column(u"year_transfer_ls"_s, u"Год передачи|ЛС"_s, 55, 50, 55, false);
        column(u"nextcheck"_s, u"Последняя проверка"_s, 90, 75, 90, true, right);
        MainGrid->setColumns(columns);
    }
    MainGrid->setTextElideMode(Qt::ElideRight);
    // At the window's lowest, with the details panel shown, the list gives way
    // down to its titles rather than push the panel under the status bar.
    MainGrid->setMinimumHeight(MainGrid->gridHeader()->sizeHint().height() + 2 * MainGrid->frameWidth());
    // Texts cut at the specified widths show in full as a tooltip.
    rt::showFullTextToolTips(MainGrid);
    rt::showFullTextToolTips(tvNavTree);
    panel3Layout->addWidget(MainGrid, 1);

    createDetails();
    panel3Layout->addWidget(gbDetails);

    Splitter1->addWidget(tvNavTree);
    Splitter1->addWidget(Panel3);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({180, 596});
    // The splitter cannot squeeze the list below what its columns need.
    new rt::SplitterLimit(Splitter1, 1, [this] { return MainGrid->fittedMinimumWidth(); });
    panel2Layout->addWidget(Splitter1, 1);

    createSelectPanel();
    panel2Layout->addWidget(gbSelect);

    stbStatus = new QStatusBar(this);
    stbStatus->setObjectName(u"stbStatus"_s);
    stbStatus->setSizeGripEnabled(true);
    // The second panel holds the note that another program changed the data.
    const int widths[3] = {250, 250, 50};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(stbStatus);
        panel->setObjectName(u"stbStatusPanel%1"_s.arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setFixedWidth(widths[i]);
        stbStatus->addWidget(panel);
        statusPanels_[size_t(i)] = panel;
    }
    // The start's notes show for a while beside the count, never over it.
    stbNote = new rt::StatusNote(stbStatus);
    stbNote->setObjectName(u"stbNote"_s);
    stbStatus->addWidget(stbNote, 1);
    connect(stbNote, &rt::StatusNote::noteChanged, this, [this] { ShowStatusPanels(); });
    setStatusBar(stbStatus);
}

void TMainFrm::createTopPanel()
{
    pnlTop = new QFrame(centralWidget());
    pnlTop->setObjectName(u"pnlTop"_s);
    pnlTop->setFixedHeight(41);
    pnlTop->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlTop->setLineWidth(1);
    auto* layout = new QHBoxLayout(pnlTop);
    layout->setContentsMargins(4, 3, 6, 3);
    layout->setSpacing(6);

    SpeedButton1 = new QToolButton(pnlTop);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setFixedSize(32, 32);
    SpeedButton1->setIcon(newOrganisationIcon());
    SpeedButton1->setIconSize(QSize(24, 24));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setToolTip(u"Ввести новую организацию"_s);
    // A picture button is named by its hint.
    SpeedButton1->setAccessibleName(SpeedButton1->toolTip());
    layout->addWidget(SpeedButton1);

    auto* separator = new QFrame(pnlTop);
    separator->setObjectName(u"Bevel1"_s);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    layout->addWidget(separator);

    QLabel* searchLabel = label(u"Поиск"_s, pnlTop);
    layout->addWidget(searchLabel);
    edSearch = new QLineEdit(pnlTop);
    rt::nameByLabel(searchLabel, edSearch);
    edSearch->setObjectName(u"edSearch"_s);
    edSearch->setMaxLength(SearchTextLimit);
    edSearch->setText(u"Введите название …"_s);
    rt::setHelpContext(edSearch, 1040);
    layout->addWidget(edSearch, 1);

    layout->addSpacing(6);
    QLabel* ownershipLabel = label(u"Форма собств-ти"_s, pnlTop);
    layout->addWidget(ownershipLabel);
    cbOwnership = new QComboBox(pnlTop);
    rt::nameByLabel(ownershipLabel, cbOwnership);
    cbOwnership->setObjectName(u"cbOwnership"_s);
    cbOwnership->setFixedWidth(113);
    // "любая", then the forms of ownership: an item's position is its code.
    cbOwnership->addItem(u"любая"_s);
    for (const codes::Item& item : codes::ownership())
        cbOwnership->addItem(item.text);
    cbOwnership->setCurrentIndex(0);
    rt::showFullTextToolTips(cbOwnership);
    layout->addWidget(cbOwnership);

    layout->addSpacing(6);
    QLabel* visorsLabel = label(u"Куратор"_s, pnlTop);
    layout->addWidget(visorsLabel);
    cbVisors = new QComboBox(pnlTop);
    rt::nameByLabel(visorsLabel, cbVisors);
    cbVisors->setObjectName(u"cbVisors"_s);
    cbVisors->setFixedWidth(145);
    rt::showFullTextToolTips(cbVisors);
    layout->addWidget(cbVisors);
}

void TMainFrm::createDetails()
{
    gbDetails = new QGroupBox(u"Подробнее"_s, Panel3);
    gbDetails->setObjectName(u"gbDetails"_s);
    gbDetails->setFixedHeight(DetailsHeight);
    // Disabled: its controls only display the current organisation, so they
    // are drawn at full contrast, as enabled ones are.
    gbDetails->setEnabled(false);
    gbDetails->setPalette(readableWhenDisabled(gbDetails->palette()));

    details_ = std::make_unique<ui::Form>(gbDetails, detailsForm());
    QGridLayout* grid = details_->grid(nullptr);
    grid->setContentsMargins(8, 2, 8, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    dcbOwnership = details_->control<rt::DBCodeCombo>("dcbOwnership");
    cbFormRecieve = details_->control<rt::DBCodeCombo>("cbFormRecieve");
    edDirector = details_->control<rt::DBEdit>("edDirector");
    dcbProfile = details_->control<rt::DBCodeCombo>("dcbProfile");
    lcbKurator = details_->control<rt::DBLookupCombo>("lcbKurator");
    // "Куратор" stands above too, as the filter: the panel tells which.
    rt::nameWithGroup(gbDetails, lcbKurator);
    edResponsPerson = details_->control<rt::DBEdit>("edResponsPerson");
    lbFormerName = new QLabel(gbDetails);
    lbFormerName->setObjectName(u"lbFormerName"_s);
    lbFormerName->setVisible(false);
    grid->addWidget(lbFormerName, grid->rowCount(), 0, 1, grid->columnCount());
    // A name too long for its field reads from its beginning, and in full as
    // a tooltip, as does a cut entry of the drop-downs.
    for (rt::DBEdit* edit : {edDirector, edResponsPerson}) {
        ui::connectCommand(&edit->link(), &rt::FieldLink::valueChanged, this,
                           [edit] { edit->setCursorPosition(0); });
        rt::showFullTextToolTips(edit);
    }
    for (QComboBox* combo :
         std::initializer_list<QComboBox*>{dcbOwnership, cbFormRecieve, dcbProfile, lcbKurator})
        rt::showFullTextToolTips(combo);
}

QComboBox* TMainFrm::addStorageCombo(QWidget* box, int tag)
{
    const StorageCondition& condition = storageConditions().at(size_t(tag));
    auto* layout = static_cast<QVBoxLayout*>(box->layout());
    QLabel* conditionLabel = label(condition.label, box);
    layout->addWidget(conditionLabel);
    auto* combo = new QComboBox(box);
    rt::nameByLabel(conditionLabel, combo);
    combo->setObjectName(QString::fromLatin1(condition.control));
    combo->setProperty("tag", tag);
    for (const codes::Item& item : condition.items)
        combo->addItem(item.text, item.code);
    combo->addItem(u"не учитывать"_s);
    combo->setCurrentIndex(combo->count() - 1);
    rt::showFullTextToolTips(combo);
    // The mouse wheel scrolls the panel; it changes a condition only in the
    // drop-down that has the focus (see eventFilter).
    combo->setFocusPolicy(Qt::StrongFocus);
    combo->installEventFilter(this);
    layout->addWidget(combo);
    storageCombos_.append(combo);
    return combo;
}

void TMainFrm::createSelectPanel()
{
    gbSelect = new QGroupBox(u"Отбор по условиям хранения"_s, Panel2);
    gbSelect->setObjectName(u"gbSelect"_s);
    gbSelect->setFixedWidth(166);
    rt::setHelpContext(gbSelect, 1060);
    auto* layout = new QVBoxLayout(gbSelect);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    // The conditions scroll when the window is too low for all seven (its
    // minimum height leaves room for about three); the buttons stay in view.
    auto* scroll = new QScrollArea(gbSelect);
    scroll->setObjectName(u"sbSelect"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* conditions = new QWidget(scroll);
    conditions->setObjectName(u"pnlConditions"_s);
    conditions->setAutoFillBackground(false);
    auto* conditionsLayout = new QVBoxLayout(conditions);
    conditionsLayout->setContentsMargins(0, 0, 0, 0);
    conditionsLayout->setSpacing(2);
    QComboBox** combos[] = {&cbStorage, &cbHeating, &cbFire,    &cbIntruders,
                            &cbRegime,  &cbReading, &cbStellage};
    for (int tag = 0; tag < int(std::size(combos)); ++tag)
        *combos[tag] = addStorageCombo(conditions, tag);
    conditionsLayout->addStretch(1);
    scroll->setWidget(conditions);
    scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(u"ОК"_s, gbSelect);
    btnOk->setObjectName(u"btnOk"_s);
    btnClose = new QPushButton(u"Сброс"_s, gbSelect);
    btnClose->setObjectName(u"btnClose"_s);
    // The style's 80-pixel minimum of a button would not leave two in the panel.
    for (QPushButton* button : {btnOk, btnClose})
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 24);
    buttons->addWidget(btnOk);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    gbSelect->setVisible(false);
}

void TMainFrm::connectHandlers()
{
    using ui::connectCommand;
    // Commands that open a modal window (the card, a dialog, a question, a
    // report's message) run once the menu or the press that gave them has
    // returned: see ui::connectModalCommand.
    using ui::connectModalCommand;
    // List and window.
    connectModalCommand(N6, &QAction::triggered, this, &TMainFrm::N6Click);
    connectCommand(N8, &QAction::triggered, this, &TMainFrm::N8Click);
    connectCommand(N19, &QAction::triggered, this, &TMainFrm::N19Click);
    connectCommand(N31, &QAction::triggered, this, &TMainFrm::N31Click);
    connectCommand(miRefresh, &QAction::triggered, this, &TMainFrm::miRefreshClick);
    connectModalCommand(N20, &QAction::triggered, this, &TMainFrm::N20Click);
    connectModalCommand(N29, &QAction::triggered, this, &TMainFrm::N29Click);
    connectModalCommand(SpeedButton1, &QToolButton::clicked, this, &TMainFrm::SpeedButton1Click);
    connectModalCommand(MainGrid, &QAbstractItemView::doubleClicked, this, &TMainFrm::MainGridDblClick);
    // Commands that hand over to the data module: export, reports, backup.
    connectModalCommand(N22, &QAction::triggered, this, &TMainFrm::N22Click);
    connectModalCommand(N23, &QAction::triggered, this, &TMainFrm::N23Click);
    connectModalCommand(N18, &QAction::triggered, this, &TMainFrm::N18Click);
    connectModalCommand(N15, &QAction::triggered, this, &TMainFrm::N15Click);
    connectModalCommand(miBackup, &QAction::triggered, this, &TMainFrm::miBackupClick);
    connectModalCommand(N13, &QAction::triggered, this, &TMainFrm::N13Click);
    connectModalCommand(N16, &QAction::triggered, this, &TMainFrm::N16Click);
    // Settings dialogs and the charts window.
    connectModalCommand(N25, &QAction::triggered, this, &TMainFrm::N25Click);
    connectModalCommand(N27, &QAction::triggered, this, &TMainFrm::N27Click);
    connectModalCommand(N40, &QAction::triggered, this, &TMainFrm::N40Click);
    connectModalCommand(miChangeLog, &QAction::triggered, this, &TMainFrm::miChangeLogClick);
    // Help and About.
    connectModalCommand(N4, &QAction::triggered, this, &TMainFrm::N4Click);
    connectModalCommand(N5, &QAction::triggered, this, &TMainFrm::N5Click);

    // Control views and row colours.
    connectCommand(N9, &QAction::triggered, this, &TMainFrm::N9Click);
    connectCommand(N24, &QAction::triggered, this, &TMainFrm::N24Click);
    connectCommand(N44, &QAction::triggered, this, &TMainFrm::N44Click);
    connectCommand(N45, &QAction::triggered, this, &TMainFrm::N45Click);
    connectCommand(N42, &QAction::triggered, this, &TMainFrm::N42Click);
    connectCommand(N43, &QAction::triggered, this, &TMainFrm::N43Click);
    connectCommand(N36, &QAction::triggered, this, &TMainFrm::N36Click);
    connectCommand(N41, &QAction::triggered, this, &TMainFrm::N41Click);
    connectModalCommand(N28, &QAction::triggered, this, &TMainFrm::N28Click);
    MainGrid->setRowColorFunction([this](int row) { return MainGridGetCellParams(row); });

    // Tree.
    connectModalCommand(N10, &QAction::triggered, this, &TMainFrm::N10Click);
    connectModalCommand(N11, &QAction::triggered, this, &TMainFrm::N11Click);
    connectModalCommand(N12, &QAction::triggered, this, &TMainFrm::N12Click);
    connectModalCommand(N26, &QAction::triggered, this, &TMainFrm::N26Click);
    connectCommand(N33, &QAction::triggered, this, &TMainFrm::N33Click);
    connectCommand(N34, &QAction::triggered, this, &TMainFrm::N34Click);
    connectCommand(pmTree, &QMenu::aboutToShow, this, &TMainFrm::pmTreePopup);
    connectCommand(tvNavTree, &QWidget::customContextMenuRequested, this, &TMainFrm::tvNavTreeContextPopup);
    connectCommand(tvNavTree, &QTreeWidget::itemExpanded, this, &TMainFrm::tvNavTreeExpanding);
    connectCommand(tvNavTree, &QTreeWidget::currentItemChanged, this, [this] {
        if (!treeChangeMuted_)
            tvNavTreeChange();
    });

    // Filters.
    connectCommand(cbVisors, &QComboBox::activated, this, &TMainFrm::cbVisorsChange);
    connectCommand(cbOwnership, &QComboBox::activated, this, &TMainFrm::cbOwnershipChange);
    connectCommand(edSearch, &QLineEdit::textChanged, this, &TMainFrm::edSearchChange);
    edSearch->installEventFilter(this);
    connectCommand(N38, &QAction::triggered, this, &TMainFrm::N38Click);
    for (QComboBox* combo : storageCombos_)
        connectCommand(combo, &QComboBox::activated, this, [this, combo] { SelectChange(combo); });
    connectCommand(btnOk, &QPushButton::clicked, this, &TMainFrm::btnOkClick);
    connectCommand(btnClose, &QPushButton::clicked, this, &TMainFrm::btnCloseClick);
    connectCommand(N39, &QAction::triggered, this, &TMainFrm::N39Click);
    connectCommand(pmGrid, &QMenu::aboutToShow, this, &TMainFrm::pmGridPopup);
    connectCommand(MainGrid, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { pmGrid->popup(MainGrid->viewport()->mapToGlobal(pos)); });
    connectCommand(MainGrid, &rt::DBGrid::sortMarkingChanged, this, &TMainFrm::MainGridSortMarkingChanged);
}

void TMainFrm::bindControls()
{
    MainGrid->setDataSource(DBMod->srcOrgs);
    details_->bind(DBMod->srcOrgs, {{u"srcVisors"_s, DBMod->srcVisors}});
    // The grid's own Ctrl+Delete removes a row without going through "Удалить":
    // the count follows every deletion.
    ui::connectCommand(DBMod->myOrgs, &rt::Dataset::afterDelete, this, &TMainFrm::ShowOrgCount);
    ui::connectCommand(DBMod->myOrgs, &rt::Dataset::afterScroll, this, &TMainFrm::ShowFormerName);
    ui::connectCommand(DBMod->myOrgs, &rt::Dataset::reset, this, &TMainFrm::ShowFormerName);
}

bool TMainFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (combo && storageCombos_.contains(combo) && !combo->hasFocus()) {
            if (auto* scroll = gbSelect->findChild<QScrollArea*>())
                QCoreApplication::sendEvent(scroll->verticalScrollBar(), event);
            return true;
        }
    }
    if (watched == edSearch) {
        if (event->type() == QEvent::FocusIn) {
            ui::runCommand(this, [&] { edSearchEnter(); });
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            bool taken = false;
            ui::runCommand(this, [&] { taken = edSearchKeyPress(key->key()); });
            if (taken)
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainFrm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    // The window's content starts once it is on the screen, so that a failed
    // start can close it (which ends the program) from the event loop.
    QMetaObject::invokeMethod(
        this, [this] { ui::runCommand(this, [this] { FormShow(); }); }, Qt::QueuedConnection);
}

void TMainFrm::FormCreate()
{
    // The application's help file: the program file with ".chm".
    rt::HelpSystem::setHelpFile(ProgramHelpFile(QCoreApplication::applicationFilePath()));
    // The find dialog of every list (Ctrl+F) has a topic of its own.
    rt::GridFindDialog::setDefaultHelpContext(1200);
}

QString TMainFrm::statusText(int panel) const
{
    return statusPanels_.at(size_t(panel))->text();
}

void TMainFrm::SetStatusPanel(int panel, const QString& text)
{
    statusPanels_.at(size_t(panel))->setText(text);
    ShowStatusPanels();
}

void TMainFrm::ShowStatusPanels()
{
    // While a note shows, the empty panels after the count give it their room.
    const bool noting = !stbNote->note().isEmpty();
    for (size_t i = 1; i < statusPanels_.size(); ++i)
        statusPanels_[i]->setVisible(!noting || !statusPanels_[i]->text().isEmpty());
}
