// The card's controls: created from the form description, the bottom row,
// the wiring of the handlers and the binding to the data module's sources.
#include "ui/card/OrgFrmUnit.h"

#include "reports/DBMod.h"
#include "runtime/core/Error.h"
#include "runtime/ui/Accessible.h"
#include "runtime/ui/HelpContext.h"
#include "runtime/widgets/controls/DBCheckBox.h"
#include "runtime/widgets/controls/DBCodeCombo.h"
#include "runtime/widgets/controls/DBDateEdit.h"
#include "runtime/widgets/controls/DBEdit.h"
#include "runtime/widgets/controls/DBLookupCombo.h"
#include "runtime/widgets/controls/DBNumberEdit.h"
#include "runtime/widgets/controls/FocusWatch.h"
#include "ui/card/DialogFont.h"
#include "ui/card/OrgFrmForm.h"
#include "ui/common/Command.h"
#include "ui/common/FormTable.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// Finds a described control as its member's class; a description that does
// not give it is a fault of the program, not of the data.
template <typename T> void take(const ui::Form& form, T*& member, const char* name)
{
    member = form.control<T>(name);
    if (!member)
        throw rt::Error(u"Карточка: нет поля %1"_s.arg(QString::fromLatin1(name)));
}

void tighten(QGridLayout* grid, int margin, int spacing)
{
    if (!grid)
        return;
    grid->setContentsMargins(margin, margin > 0 ? 2 : 0, margin, margin > 0 ? margin - 2 : 0);
    grid->setHorizontalSpacing(spacing);
    grid->setVerticalSpacing(spacing - 3);
}

// The five tab captions fit the card's width: closer padding around each.
class CompactTabs : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TabBarTabHSpace)
            return 12;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

void TOrgFrm::createControls()
{
    form_ = std::make_unique<ui::Form>(this, OrgFrmForm());
    const ui::Form& f = *form_;

    PageControl1 = f.tabs();
    TabSheet1 = f.page("TabSheet1");
    TabSheet3 = f.page("TabSheet3");
    TabSheet2 = f.page("TabSheet2");
    TabSheet4 = f.page("TabSheet4");
    TabSheet5 = f.page("TabSheet5");
    gbDocTypes = f.group("gbDocTypes");
    gbDocYears = f.group("gbDocYears");
    gbStoreYears = f.group("gbStoreYears");
    NamesPlace = f.area("NamesPlace");
    for (size_t i = 0; i < DocTypeBoxes.size(); ++i)
        take(f, DocTypeBoxes[i], ("CheckBox" + QByteArray::number(int(i) + 1)).constData());
#define TAKE(member) take(f, member, #member)
    TAKE(edCode);
    TAKE(edShortname);
    TAKE(dtOrigin);
    TAKE(edAddress);
    TAKE(cbOwnership);
    TAKE(cbProfile);
    TAKE(cbFormR);
    TAKE(edDirector);
    TAKE(edVicedir);
    TAKE(edRespons);
    TAKE(edNotes);
    TAKE(edRespArch);
    TAKE(edArchAddress);
    TAKE(edFondsCount);
    TAKE(edArea);
    TAKE(edWorkload);
    TAKE(edStaff);
    TAKE(DBNumberEditEh1);
    TAKE(DBNumberEditEh2);
    TAKE(DBNumberEditEh4);
    TAKE(DBNumberEditEh3);
    TAKE(edDesc);
    TAKE(edDescLS);
    TAKE(edTrans);
    TAKE(edTransLS);
    TAKE(edStoreDue);
    TAKE(chbTillTerminated);
    TAKE(cbStorage);
    TAKE(cbHeating);
    TAKE(cbStellage);
    TAKE(cbBoards);
    TAKE(chbIntruders);
    TAKE(chbFires);
    TAKE(chbReading);
    TAKE(chbRegime);
    TAKE(edHistRefer);
    TAKE(lcbKurator);
#undef TAKE

    // Controls whose label is their group's title carry it as their name.
    edStoreDue->setAccessibleName(gbStoreYears->title());
    edHistRefer->setAccessibleName(f.group("gbHistRefer")->title());
    // "Упр." and "Л.С." stand twice: their group tells which years they are.
    for (const char* g : {"gbDescribed", "gbTransferred"})
        for (QWidget* edit : f.group(g)->findChildren<rt::DBNumberEdit*>())
            rt::nameWithGroup(f.group(g), edit);
    edHistRefer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edNotes->setMinimumHeight(40);
    edCode->setToolTip(u"Выбрать подотрасль и присвоить новый номер"_s);
    edCode->editButton()->setToolTip(edCode->toolTip());
    edAddress->editButton()->setToolTip(u"Адресный справочник"_s);
    edArchAddress->editButton()->setToolTip(u"Адресный справочник"_s);
    // The buttons inside the edits show a picture: their text names them.
    edCode->editButton()->setText(u"Выбрать подотрасль"_s);
    edAddress->editButton()->setText(u"Адресный справочник"_s);
    edArchAddress->editButton()->setText(u"Адресный справочник"_s);
    dtOrigin->calendarButton()->setText(u"Календарь"_s);

    // The bottom row: "Куратор" on the left, the buttons on the right.
    QGridLayout* bottom = f.grid("pnlBottom");
    btnOk = new QPushButton(u"Сохранить"_s, f.area("pnlBottom"));
    btnOk->setObjectName(u"btnOk"_s);
    btnCancel = new QPushButton(u"Отменить"_s, f.area("pnlBottom"));
    btnCancel->setObjectName(u"btnCancel"_s);
    btnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    bottom->setColumnStretch(1, 0);
    bottom->setColumnStretch(2, 1);
    bottom->addWidget(btnOk, 0, 3);
    bottom->addWidget(btnCancel, 0, 4);
    QWidget::setTabOrder(lcbKurator, btnOk);
    QWidget::setTabOrder(btnOk, btnCancel);
    // The organisation's change log, on its history tab below the memo (the
    // bottom row of the fixed-size card has no room left).
    btnLog = new QPushButton(u"Журнал изменений"_s, TabSheet5);
    btnLog->setObjectName(u"btnLog"_s);
    btnLog->setAutoDefault(false);
    qobject_cast<QGridLayout*>(TabSheet5->layout())->addWidget(btnLog, 2, 0, Qt::AlignRight);

    auto* tabStyle = new CompactTabs;
    tabStyle->setParent(PageControl1->tabBar());
    PageControl1->tabBar()->setStyle(tabStyle);
    PageControl1->setUsesScrollButtons(false);
    // Drop-downs as narrow as their column: their lists still show whole texts.
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(6);
    }

    // Room enough for the labels at the fixed size: close margins.
    tighten(f.grid(nullptr), 6, 6);
    f.grid(nullptr)->setRowStretch(0, 1);
    tighten(f.grid("pnlBottom"), 0, 6);
    tighten(f.grid("NamesPlace"), 0, 6);
    for (QWidget* page : {TabSheet1, TabSheet3, TabSheet2, TabSheet4, TabSheet5})
        tighten(qobject_cast<QGridLayout*>(page->layout()), 6, 6);
    for (const char* g : {"gbMain", "gbContacts", "gbDocTypes", "gbCharacter", "gbDocYears", "gbStoreYears",
                          "gbDescribed", "gbTransferred", "gbConditions", "gbHistRefer"})
        tighten(f.grid(g), 6, 6);
    qobject_cast<QGridLayout*>(TabSheet1->layout())->setRowStretch(1, 1);
    qobject_cast<QGridLayout*>(TabSheet1->layout())->setColumnStretch(0, 1);
    f.grid("gbContacts")->setRowStretch(7, 1);
    qobject_cast<QGridLayout*>(TabSheet3->layout())->setRowStretch(4, 1);
    f.grid("gbConditions")->setColumnStretch(0, 4);
    f.grid("gbConditions")->setColumnStretch(1, 5);
    f.grid("gbConditions")->setColumnStretch(2, 0);
    qobject_cast<QGridLayout*>(TabSheet5->layout())->setRowStretch(1, 1);
    f.grid("gbStoreYears")->setRowStretch(2, 1);
    f.grid("gbDocTypes")->setRowStretch(10, 1);
    // Year groups keep their fields together at the left.
    for (const char* g : {"gbDocYears", "gbDescribed", "gbTransferred", "gbStoreYears"})
        f.grid(g)->setColumnStretch(4, 1);
    qobject_cast<QGridLayout*>(TabSheet3->layout())->setColumnStretch(0, 1);
    qobject_cast<QGridLayout*>(TabSheet3->layout())->setColumnStretch(1, 1);

    createDetailLists();
}

void TOrgFrm::connectHandlers()
{
    ui::connectCommand(btnOk, &QPushButton::clicked, this, &TOrgFrm::btnOkClick);
    ui::connectCommand(btnCancel, &QPushButton::clicked, this, &TOrgFrm::btnCancelClick);
    ui::connectModalCommand(btnLog, &QPushButton::clicked, this, &TOrgFrm::btnLogClick);
    ui::connectCommand(PageControl1, &QTabWidget::currentChanged, this, &TOrgFrm::tabChanged);

    docTypesWatch_ = new rt::FocusWatch(gbDocTypes);
    ui::connectCommand(docTypesWatch_, &rt::FocusWatch::entered, this, &TOrgFrm::gbDocTypesEnter);
    ui::connectCommand(docTypesWatch_, &rt::FocusWatch::exited, this, &TOrgFrm::gbDocTypesExit);
    ui::connectCommand(&cbOwnership->link(), &rt::FieldLink::valueChanged, this, &TOrgFrm::cbOwnershipChange);
    ui::connectCommand(chbTillTerminated, &QCheckBox::toggled, this, &TOrgFrm::chbTillTerminatedClick);
    for (rt::DBNumberEdit* edit : YearEdits()) {
        edit->installEventFilter(this);
        ui::connectCommand(&edit->link(), &rt::FieldLink::entered, this,
                           [this, edit] { DateEditEnter(edit, yearEnterReason_); });
    }
    for (rt::DBNumberEdit* edit : {edDesc, edDescLS})
        ui::connectCommand(&edit->link(), &rt::FieldLink::valueChanged, this,
                           [this, edit] { edDescChange(edit); });

    ui::connectCommand(&edAddress->link(), &rt::FieldLink::exited, this, &TOrgFrm::edAddressExit);
    // The edits' buttons open the sub-branch and address dialogs.
    ui::connectModalCommand(edCode, &rt::DBEdit::editButtonClicked, this, &TOrgFrm::edCodeEditButtons0Click);
    ui::connectModalCommand(edAddress, &rt::DBEdit::editButtonClicked, this,
                            &TOrgFrm::edAddressEditButtons0Click);
    ui::connectModalCommand(edArchAddress, &rt::DBEdit::editButtonClicked, this,
                            &TOrgFrm::DBEditEh3EditButtons0Click);
}

void TOrgFrm::bindControls()
{
    if (bound_)
        return;
    form_->bind(DBMod->srcOrgs, {{u"srcVisors"_s, DBMod->srcVisors}});
    bound_ = true;
}

TOrgFrm::TOrgFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"OrgFrm"_s);
    setModal(true);
    setFont(DialogFont());
    rt::setHelpContext(this, 1090);
    createControls();
    connectHandlers();
    setFixedSize(508, 462);
    FormCreate();
}

TOrgFrm::~TOrgFrm() = default;
