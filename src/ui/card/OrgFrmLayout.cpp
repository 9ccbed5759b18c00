// The card's controls: the form description of its fields, the bottom row,
// the wiring of the handlers and the binding to the data module's sources.
#include "ui/card/OrgFrmUnit.h"

#include "data/CodeLists.h"
#include "reports/DBMod.h"
#include "runtime/ui/HelpContext.h"
#include "runtime/widgets/controls/DBCheckBox.h"
#include "runtime/widgets/controls/DBCodeCombo.h"
#include "runtime/widgets/controls/DBDateEdit.h"
#include "runtime/widgets/controls/DBEdit.h"
#include "runtime/widgets/controls/DBLookupCombo.h"
#include "runtime/widgets/controls/DBNumberEdit.h"
#include "runtime/widgets/controls/FocusWatch.h"
#include "ui/card/DialogFont.h"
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

using ui::FieldKind;
using ui::LabelPlace;

constexpr int YearWidth = 56;

const ui::FormDescription& cardForm()
{
    static const ui::FormDescription form{
        .groups =
            {
                // Tab 0 "Общая информация".
                {.control = "gbMain",
                 .title = u"Основные сведения"_s,
                 .tab = "TabSheet1",
                 .row = 0,
                 .colSpan = 2,
                 .labels = LabelPlace::Left},
                {.control = "gbContacts", .title = u"Контакты"_s, .tab = "TabSheet1", .row = 1, .col = 0},
                {.control = "gbDocTypes",
                 .title = u"Виды образующихся документов"_s,
                 .tab = "TabSheet1",
                 .row = 1,
                 .col = 1},
                // Tab 1 "Архив организации".
                {.control = "gbCharacter",
                 .title = u"Характеристика"_s,
                 .tab = "TabSheet3",
                 .row = 0,
                 .colSpan = 3},
                {.control = "gbDocYears",
                 .title = u"Годы утверждения"_s,
                 .tab = "TabSheet3",
                 .row = 1,
                 .colSpan = 2,
                 .labels = LabelPlace::Left},
                {.control = "gbStoreYears",
                 .title = u"Срок вед. хранения"_s,
                 .tab = "TabSheet3",
                 .row = 1,
                 .col = 2,
                 .labels = LabelPlace::Left},
                {.control = "gbDescribed",
                 .title = u"Документы описаны по"_s,
                 .tab = "TabSheet3",
                 .row = 2,
                 .col = 0,
                 .labels = LabelPlace::Left},
                {.control = "gbTransferred",
                 .title = u"Документы переданы по"_s,
                 .tab = "TabSheet3",
                 .row = 2,
                 .col = 1,
                 .colSpan = 2,
                 .labels = LabelPlace::Left},
                {.control = "gbConditions",
                 .title = u"Условия хранения документов"_s,
                 .tab = "TabSheet3",
                 .row = 3,
                 .colSpan = 3},
                // Tab 4 "История организации": the renamings' place, then the memo.
                {.control = "NamesPlace", .tab = "TabSheet5", .row = 0},
                {.control = "gbHistRefer", .title = u"Историческая справка"_s, .tab = "TabSheet5", .row = 1},
                // The bottom row.
                {.control = "pnlBottom", .row = 1, .labels = LabelPlace::Left},
            },
        .fields =
            {
                // gbMain
                {.control = "edCode",
                 .column = u"code"_s,
                 .label = u"Код"_s,
                 .group = "gbMain",
                 .row = 0,
                 .readOnly = true,
                 .ellipsis = true,
                 .width = 120},
                {.control = "dtOrigin",
                 .column = u"date_of_origin"_s,
                 .kind = FieldKind::Date,
                 .label = u"Дата образования"_s,
                 .group = "gbMain",
                 .row = 0,
                 .col = 1,
                 .width = 100},
                {.control = "edShortname",
                 .column = u"shortname"_s,
                 .label = u"Наименование"_s,
                 .group = "gbMain",
                 .row = 1,
                 .colSpan = 2},
                {.control = "edAddress",
                 .column = u"address"_s,
                 .label = u"Адрес"_s,
                 .group = "gbMain",
                 .row = 2,
                 .ellipsis = true,
                 .colSpan = 2},
                {.control = "cbOwnership",
                 .column = u"ownership"_s,
                 .kind = FieldKind::CodeList,
                 .label = u"Форма собств-ти"_s,
                 .group = "gbMain",
                 .row = 3,
                 .list = &codes::ownership()},
                {.control = "cbFormR",
                 .column = u"form_recieve"_s,
                 .kind = FieldKind::CodeList,
                 .label = u"Форма приема"_s,
                 .group = "gbMain",
                 .row = 3,
                 .col = 1,
                 .list = &codes::formReceive()},
                {.control = "cbProfile",
                 .column = u"profile"_s,
                 .kind = FieldKind::CodeList,
                 .label = u"Профиль комплектования"_s,
                 .group = "gbMain",
                 .row = 4,
                 .list = &codes::profile(),
                 .colSpan = 2},
                // gbContacts
                {.control = "edDirector",
                 .column = u"director"_s,
                 .label = u"Руководитель"_s,
                 .group = "gbContacts",
                 .row = 0},
                {.control = "edVicedir",
                 .column = u"vicedirector"_s,
                 .label = u"Зам. руководителя"_s,
                 .group = "gbContacts",
                 .row = 1},
                {.control = "edRespons",
                 .column = u"arch_responsible"_s,
                 .label = u"Ответственный за архив"_s,
                 .group = "gbContacts",
                 .row = 2},
                {.control = "edNotes",
                 .column = u"notes"_s,
                 .kind = FieldKind::Memo,
                 .label = u"Доп. информация, банк. реквизиты..."_s,
                 .group = "gbContacts",
                 .row = 3},
                // gbDocTypes: bit i is box i, two columns of five.
                {.control = "CheckBox1",
                 .kind = FieldKind::CheckBox,
                 .group = "gbDocTypes",
                 .row = 0,
                 .caption = u"управл."_s},
                {.control = "CheckBox2",
                 .kind = FieldKind::CheckBox,
                 .group = "gbDocTypes",
                 .row = 1,
                 .caption = u"л/с"_s},
                {.control = "CheckBox3",
                 .kind = FieldKind::CheckBox,
                 .group = "gbDocTypes",
                 .row = 2,
                 .caption = u"кино"_s},
                {.control = "CheckBox4",
                 .kind = FieldKind::CheckBox,
                 .group = "gbDocTypes",
                 .row = 3,
                 .caption = u"фоно"_s},
                {.control = "CheckBox5",
                 .kind = FieldKind::CheckBox,
                 .group = "gbDocTypes",
                 .row = 4,
                 .caption = u"фото"_s},
                {.control = "CheckBox6",
                 .kind = FieldKind::CheckBox,
                 .group = "gbDocTypes",
                 .row = 0,
                 .col = 1,
                 .caption = u"видео"_s},
                {.control = "CheckBox7",
                 .kind = FieldKind::CheckBox,
                 .group = "gbDocTypes",
                 .row = 1,
                 .col = 1,
                 .caption = u"НТД"_s},
                {.control = "CheckBox8",
                 .kind = FieldKind::CheckBox,
                 .group = "gbDocTypes",
                 .row = 2,
                 .col = 1,
                 .caption = u"МЧД"_s},
                {.control = "CheckBox9",
                 .kind = FieldKind::CheckBox,
                 .group = "gbDocTypes",
                 .row = 3,
                 .col = 1,
                 .caption = u"м-ф подл."_s},
                {.control = "CheckBox10",
                 .kind = FieldKind::CheckBox,
                 .group = "gbDocTypes",
                 .row = 4,
                 .col = 1,
                 .caption = u"другие"_s},
                // gbCharacter
                {.control = "edRespArch",
                 .column = u"arch_responsible"_s,
                 .label = u"Ответственный за архив"_s,
                 .group = "gbCharacter",
                 .row = 0,
                 .colSpan = 2},
                {.control = "edArchAddress",
                 .column = u"arch_address"_s,
                 .label = u"Адрес архива"_s,
                 .group = "gbCharacter",
                 .row = 0,
                 .col = 2,
                 .ellipsis = true,
                 .colSpan = 2},
                {.control = "edFondsCount",
                 .column = u"arch_fondcount"_s,
                 .kind = FieldKind::Number,
                 .label = u"Кол-во фондов"_s,
                 .group = "gbCharacter",
                 .row = 1,
                 .width = 70,
                 .minimum = 0},
                {.control = "edArea",
                 .column = u"arch_area"_s,
                 .kind = FieldKind::Number,
                 .label = u"Площадь"_s,
                 .group = "gbCharacter",
                 .row = 1,
                 .col = 1,
                 .unit = u"кв. м."_s,
                 .width = 70,
                 .minimum = 0,
                 .real = true,
                 .buttons = false},
                {.control = "edWorkload",
                 .column = u"arch_workload"_s,
                 .kind = FieldKind::Number,
                 .label = u"Загруженность"_s,
                 .group = "gbCharacter",
                 .row = 1,
                 .col = 2,
                 .unit = u"%"_s,
                 .width = 60,
                 .minimum = 0,
                 .maximum = 100,
                 .step = 10},
                {.control = "edStaff",
                 .column = u"arch_staff"_s,
                 .kind = FieldKind::Number,
                 .label = u"Штат"_s,
                 .group = "gbCharacter",
                 .row = 1,
                 .col = 3,
                 .width = 60,
                 .minimum = 0},
                // gbDocYears, left to right
                {.control = "DBNumberEditEh1",
                 .column = u"date_regulation"_s,
                 .kind = FieldKind::Year,
                 .label = u"Положения об арх."_s,
                 .group = "gbDocYears",
                 .width = YearWidth},
                {.control = "DBNumberEditEh2",
                 .column = u"date_komission"_s,
                 .kind = FieldKind::Year,
                 .label = u"Эксп. комиссии"_s,
                 .group = "gbDocYears",
                 .col = 1,
                 .width = YearWidth},
                {.control = "DBNumberEditEh4",
                 .column = u"date_instruction"_s,
                 .kind = FieldKind::Year,
                 .label = u"Инстр. по делопр-ву"_s,
                 .group = "gbDocYears",
                 .row = 1,
                 .width = YearWidth},
                {.control = "DBNumberEditEh3",
                 .column = u"date_nomenclature"_s,
                 .kind = FieldKind::Year,
                 .label = u"Номенклатуры"_s,
                 .group = "gbDocYears",
                 .row = 1,
                 .col = 1,
                 .width = YearWidth},
                // gbDescribed, gbTransferred
                {.control = "edDesc",
                 .column = u"date_description"_s,
                 .kind = FieldKind::Year,
                 .label = u"Упр."_s,
                 .group = "gbDescribed",
                 .row = 0,
                 .width = YearWidth},
                {.control = "edDescLS",
                 .column = u"year_description_ls"_s,
                 .kind = FieldKind::Year,
                 .label = u"Л.С."_s,
                 .group = "gbDescribed",
                 .col = 1,
                 .width = YearWidth},
                {.control = "edTrans",
                 .column = u"date_movement"_s,
                 .kind = FieldKind::Year,
                 .label = u"Упр."_s,
                 .group = "gbTransferred",
                 .row = 0,
                 .width = YearWidth},
                {.control = "edTransLS",
                 .column = u"year_transfer_ls"_s,
                 .kind = FieldKind::Year,
                 .label = u"Л.С."_s,
                 .group = "gbTransferred",
                 .col = 1,
                 .width = YearWidth},
                // gbStoreYears
                {.control = "edStoreDue",
                 .column = u"store_years"_s,
                 .kind = FieldKind::Number,
                 .group = "gbStoreYears",
                 .row = 0,
                 .unit = u"лет"_s,
                 .width = 50,
                 .minimum = 1,
                 .maximum = 15},
                {.control = "chbTillTerminated",
                 .kind = FieldKind::CheckBox,
                 .group = "gbStoreYears",
                 .row = 1,
                 .caption = u"До ликвидации"_s},
                // gbConditions: the drop-downs in two columns, the alarms and the hall beside.
                {.control = "cbStorage",
                 .column = u"storage"_s,
                 .kind = FieldKind::CodeList,
                 .label = u"Хранилище"_s,
                 .group = "gbConditions",
                 .row = 0,
                 .list = &codes::storage()},
                {.control = "cbHeating",
                 .column = u"heating"_s,
                 .kind = FieldKind::CodeList,
                 .label = u"Отопление"_s,
                 .group = "gbConditions",
                 .row = 0,
                 .col = 1,
                 .list = &codes::heating()},
                {.control = "chbIntruders",
                 .column = u"intr_signals"_s,
                 .kind = FieldKind::CheckBox,
                 .group = "gbConditions",
                 .row = 0,
                 .col = 2,
                 .caption = u"Охранная сигнализация"_s},
                {.control = "cbStellage",
                 .column = u"stellage"_s,
                 .kind = FieldKind::CodeList,
                 .label = u"Стеллажи"_s,
                 .group = "gbConditions",
                 .row = 1,
                 .list = &codes::shelving()},
                {.control = "cbBoards",
                 .column = u"boards"_s,
                 .kind = FieldKind::CodeList,
                 .label = u"Шкафы"_s,
                 .group = "gbConditions",
                 .row = 1,
                 .col = 1,
                 .list = &codes::cabinets()},
                {.control = "chbFires",
                 .column = u"fire_signals"_s,
                 .kind = FieldKind::CheckBox,
                 .group = "gbConditions",
                 .row = 1,
                 .col = 2,
                 .caption = u"Пожарная сигнализация"_s},
                {.control = "chbReading",
                 .column = u"reading_hall"_s,
                 .kind = FieldKind::CheckBox,
                 .group = "gbConditions",
                 .row = 2,
                 .caption = u"Читальный зал"_s},
                {.control = "chbRegime",
                 .column = u"th_regime"_s,
                 .kind = FieldKind::CheckBox,
                 .label = u"Температурно-влажностный режим"_s,
                 .group = "gbConditions",
                 .row = 2,
                 .col = 1,
                 .caption = u"Соблюдается"_s,
                 .colSpan = 2},
                // gbHistRefer
                {.control = "edHistRefer",
                 .column = u"hist_refer"_s,
                 .kind = FieldKind::Memo,
                 .group = "gbHistRefer"},
                // The bottom row.
                {.control = "lcbKurator",
                 .column = u"kurator_id"_s,
                 .kind = FieldKind::Lookup,
                 .label = u"Куратор"_s,
                 .group = "pnlBottom",
                 .lookup = {.source = u"srcVisors"_s, .key = u"id"_s, .display = u"name"_s},
                 .width = 190},
            },
        .tabs =
            {
                {.control = "TabSheet1", .caption = u"Общая информация"_s, .helpContext = 1090},
                {.control = "TabSheet3", .caption = u"Архив организации"_s, .helpContext = 1100},
                {.control = "TabSheet2", .caption = u"Документы"_s, .helpContext = 1110},
                {.control = "TabSheet4", .caption = u"Мероприятия"_s, .helpContext = 1120},
                {.control = "TabSheet5", .caption = u"История организации"_s, .helpContext = 1130},
            },
    };
    return form;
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
    form_ = std::make_unique<ui::Form>(this, cardForm());
    const ui::Form& f = *form_;

    PageControl1 = f.tabs();
    TabSheet1 = f.page("TabSheet1");
    TabSheet3 = f.page("TabSheet3");
    TabSheet2 = f.page("TabSheet2");
    TabSheet4 = f.page("TabSheet4");
    TabSheet5 = f.page("TabSheet5");

    edCode = f.control<rt::DBEdit>("edCode");
    edShortname = f.control<rt::DBEdit>("edShortname");
    dtOrigin = f.control<rt::DBDateEdit>("dtOrigin");
    edAddress = f.control<rt::DBEdit>("edAddress");
    cbOwnership = f.control<rt::DBCodeCombo>("cbOwnership");
    cbProfile = f.control<rt::DBCodeCombo>("cbProfile");
    cbFormR = f.control<rt::DBCodeCombo>("cbFormR");
    edDirector = f.control<rt::DBEdit>("edDirector");
    edVicedir = f.control<rt::DBEdit>("edVicedir");
    edRespons = f.control<rt::DBEdit>("edRespons");
    edNotes = f.control<rt::DBMemo>("edNotes");
    gbDocTypes = f.group("gbDocTypes");
    for (size_t i = 0; i < DocTypeBoxes.size(); ++i)
        DocTypeBoxes[i] =
            f.control<rt::DBCheckBox>(("CheckBox" + QByteArray::number(int(i) + 1)).constData());

    edRespArch = f.control<rt::DBEdit>("edRespArch");
    edArchAddress = f.control<rt::DBEdit>("edArchAddress");
    edFondsCount = f.control<rt::DBNumberEdit>("edFondsCount");
    edArea = f.control<rt::DBNumberEdit>("edArea");
    edWorkload = f.control<rt::DBNumberEdit>("edWorkload");
    edStaff = f.control<rt::DBNumberEdit>("edStaff");
    gbDocYears = f.group("gbDocYears");
    DBNumberEditEh1 = f.control<rt::DBNumberEdit>("DBNumberEditEh1");
    DBNumberEditEh2 = f.control<rt::DBNumberEdit>("DBNumberEditEh2");
    DBNumberEditEh4 = f.control<rt::DBNumberEdit>("DBNumberEditEh4");
    DBNumberEditEh3 = f.control<rt::DBNumberEdit>("DBNumberEditEh3");
    edDesc = f.control<rt::DBNumberEdit>("edDesc");
    edDescLS = f.control<rt::DBNumberEdit>("edDescLS");
    edTrans = f.control<rt::DBNumberEdit>("edTrans");
    edTransLS = f.control<rt::DBNumberEdit>("edTransLS");
    gbStoreYears = f.group("gbStoreYears");
    edStoreDue = f.control<rt::DBNumberEdit>("edStoreDue");
    chbTillTerminated = f.control<rt::DBCheckBox>("chbTillTerminated");
    cbStorage = f.control<rt::DBCodeCombo>("cbStorage");
    cbHeating = f.control<rt::DBCodeCombo>("cbHeating");
    cbStellage = f.control<rt::DBCodeCombo>("cbStellage");
    cbBoards = f.control<rt::DBCodeCombo>("cbBoards");
    chbIntruders = f.control<rt::DBCheckBox>("chbIntruders");
    chbFires = f.control<rt::DBCheckBox>("chbFires");
    chbReading = f.control<rt::DBCheckBox>("chbReading");
    chbRegime = f.control<rt::DBCheckBox>("chbRegime");
    NamesPlace = f.area("NamesPlace");
    edHistRefer = f.control<rt::DBMemo>("edHistRefer");
    lcbKurator = f.control<rt::DBLookupCombo>("lcbKurator");

    // Controls whose label is their group's title carry it as their name.
    edStoreDue->setAccessibleName(gbStoreYears->title());
    edHistRefer->setAccessibleName(f.group("gbHistRefer")->title());
    edHistRefer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edNotes->setMinimumHeight(40);
    edCode->setToolTip(u"Выбрать подотрасль и присвоить новый номер"_s);
    edCode->editButton()->setToolTip(edCode->toolTip());
    edAddress->editButton()->setToolTip(u"Адресный справочник"_s);
    edArchAddress->editButton()->setToolTip(u"Адресный справочник"_s);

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
    ui::connectCommand(PageControl1, &QTabWidget::currentChanged, this, &TOrgFrm::tabChanged);

    docTypesWatch_ = new rt::FocusWatch(gbDocTypes);
    ui::connectCommand(docTypesWatch_, &rt::FocusWatch::entered, this, &TOrgFrm::gbDocTypesEnter);
    ui::connectCommand(docTypesWatch_, &rt::FocusWatch::exited, this, &TOrgFrm::gbDocTypesExit);
    ui::connectCommand(cbOwnership, &rt::DBCodeCombo::valueChanged, this, &TOrgFrm::cbOwnershipChange);
    ui::connectCommand(chbTillTerminated, &QCheckBox::toggled, this, &TOrgFrm::chbTillTerminatedClick);
    for (rt::DBNumberEdit* edit : YearEdits())
        ui::connectCommand(edit, &rt::DBNumberEdit::entered, this, [this, edit] { DateEditEnter(edit); });
    for (rt::DBNumberEdit* edit : {edDesc, edDescLS})
        ui::connectCommand(edit, &rt::DBNumberEdit::valueChanged, this, [this, edit] { edDescChange(edit); });

    // A long text shown, not typed, is read from its beginning.
    for (rt::DBEdit* edit : findChildren<rt::DBEdit*>())
        connect(edit, &rt::DBEdit::valueChanged, edit, [edit] {
            if (!edit->hasFocus())
                edit->setCursorPosition(0);
        });

    ui::connectCommand(edAddress, &rt::DBEdit::exited, this, &TOrgFrm::edAddressExit);
    ui::connectCommand(edCode, &rt::DBEdit::editButtonClicked, this, &TOrgFrm::edCodeEditButtons0Click);
    ui::connectCommand(edAddress, &rt::DBEdit::editButtonClicked, this, &TOrgFrm::edAddressEditButtons0Click);
    ui::connectCommand(edArchAddress, &rt::DBEdit::editButtonClicked, this,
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
