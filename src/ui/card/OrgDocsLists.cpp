#include "ui/card/OrgDocsLists.h"

#include "data/CodeLists.h"
#include "data/ColumnRules.h"
#include "reports/DBMod.h"
#include "runtime/ui/Accessible.h"
#include "runtime/widgets/controls/DBEdit.h"
#include "runtime/widgets/grid/DBGrid.h"
#include "ui/card/DetailListParts.h"
#include "ui/common/Command.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TOrgDocsLists::TOrgDocsLists(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"OrgDocsLists"_s);
    createControls();
    ui::connectCommand(btnNewDocs, &QToolButton::clicked, this, &TOrgDocsLists::btnNewDocsClick);
    ui::connectCommand(btnDelDocs, &QToolButton::clicked, this, &TOrgDocsLists::btnDelDocsClick);
    ui::connectCommand(btnApplyDocs, &QToolButton::clicked, this, &TOrgDocsLists::btnApplyDocsClick);
}

TOrgDocsLists::~TOrgDocsLists() = default;

QList<rt::GridColumn> TOrgDocsLists::DocsColumns()
{
    const QString units = u"Кол-во единиц хранения|"_s;
    const QString inventories = units + u"Из них внесены в описи|"_s;
    return RuledColumns(u"documents"_s,
                        {DetailColumn(u"doctype"_s, u"Вид док- ции"_s, 39, &codes::documentType()),
                         DetailColumn(u"total"_s, units + u"Всего"_s, 42),
                         DetailColumn(u"date_s"_s, units + u"Крайние даты|Начальн."_s, 57),
                         DetailColumn(u"date_e"_s, units + u"Крайние даты|Конечн."_s, 56),
                         DetailColumn(u"epmk_total"_s, inventories + u"Всего"_s, 41),
                         DetailColumn(u"epmk_date_s"_s, inventories + u"Крайние даты|Начальн."_s, 58),
                         DetailColumn(u"epmk_date_e"_s, inventories + u"Крайние даты|Конечн."_s, 60),
                         DetailColumn(u"stored_overdue"_s, u"Хранятся сверх устан. срока"_s, 55),
                         DetailColumn(u"units_per_year"_s, u"Образуется дел в год"_s, 60)});
}

QList<rt::GridColumn> TOrgDocsLists::LossColumns()
{
    return RuledColumns(u"losses"_s, {DetailColumn(u"count"_s, u"Кол-во дел"_s, rt::GridColumn().width),
                                      DetailColumn(u"date1"_s, u"Нач. дата"_s, 75),
                                      DetailColumn(u"date2"_s, u"Кон. дата"_s, 79),
                                      DetailColumn(u"reason"_s, u"Причина"_s, 245)});
}

void TOrgDocsLists::createControls()
{
    gbDocs = new QGroupBox(u"Текущие"_s, this);
    gbDocs->setObjectName(u"gbDocs"_s);
    const DetailButtons docButtons = MakeDetailButtons(gbDocs, {"btnNewDocs", u"Новая запись"_s},
                                                       {"btnDelDocs", u"Удалить текущую запись"_s},
                                                       {"btnApplyDocs", u"Сохранить изменения"_s});
    btnNewDocs = docButtons.add;
    btnDelDocs = docButtons.remove;
    btnApplyDocs = docButtons.apply;
    grDocs = new rt::DBGrid(gbDocs);
    grDocs->setObjectName(u"grDocs"_s);
    SetUpDetailGrid(grDocs, gbDocs->title(), false);
    grDocs->setNeverShowVerticalScrollBar(true);
    grDocs->setColumns(DocsColumns());
    LayOutDetailGroup(gbDocs, docButtons, grDocs);

    gbLosses = new QGroupBox(u"Утраты документов"_s, this);
    gbLosses->setObjectName(u"gbLosses"_s);
    grDocLoss = new rt::DBGrid(gbLosses);
    grDocLoss->setObjectName(u"grDocLoss"_s);
    SetUpDetailGrid(grDocLoss, gbLosses->title(), true);
    grDocLoss->setColumns(LossColumns());
    lblCaptions = new QLabel(u"Заголовки дел"_s, gbLosses);
    edCaptions = new rt::DBMemo(gbLosses);
    edCaptions->setObjectName(u"edCaptions"_s);
    edCaptions->setFixedHeight(44);
    lblReason = new QLabel(u"Причина"_s, gbLosses);
    edReason = new rt::DBEdit(gbLosses);
    edReason->setObjectName(u"edReason"_s);
    lblActions = new QLabel(u"Меры"_s, gbLosses);
    edActions = new rt::DBEdit(gbLosses);
    edActions->setObjectName(u"edActions"_s);
    edReason->setTextLimit(data::textLimit(u"losses"_s, u"reason"_s));
    edActions->setTextLimit(data::textLimit(u"losses"_s, u"action"_s));
    auto* edits = new QGridLayout;
    edits->setHorizontalSpacing(6);
    edits->setVerticalSpacing(3);
    int row = 0;
    for (auto [label, control] : {std::pair<QLabel*, QWidget*>{lblCaptions, edCaptions},
                                  {lblReason, edReason},
                                  {lblActions, edActions}}) {
        rt::nameByLabel(label, control);
        edits->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        edits->addWidget(control, row++, 1);
    }
    auto* losses = new QVBoxLayout(gbLosses);
    losses->setContentsMargins(3, 3, 3, 3);
    losses->setSpacing(4);
    losses->addWidget(grDocLoss, 1);
    losses->addLayout(edits);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(gbDocs, 5);
    layout->addWidget(gbLosses, 4);
}

void TOrgDocsLists::bindControls()
{
    if (bound_ || !DBMod)
        return;
    bound_ = true;
    BindDetailGrid(grDocs, DBMod->srcDocs);
    BindDetailGrid(grDocLoss, DBMod->srcLosses);
    edCaptions->bind(DBMod->srcLosses, u"caption"_s);
    edReason->bind(DBMod->srcLosses, u"reason"_s);
    edActions->bind(DBMod->srcLosses, u"action"_s);
}

void TOrgDocsLists::showReadOnly(bool readOnly)
{
    ShowDetailReadOnly(
        {btnNewDocs, btnDelDocs, btnApplyDocs, grDocs, grDocLoss, edCaptions, edReason, edActions}, readOnly);
}

void TOrgDocsLists::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    bindControls();
}

void TOrgDocsLists::btnNewDocsClick()
{
    if (!grDocs->finishEditing())
        return;
    rt::Dataset* docs = DBMod->myDocs;
    if (!docs->isOpen())
        docs->open();
    if (docs->state() == rt::DatasetState::Insert)
        docs->post();
    // The kind after the current row's; no upper bound (after 14 comes 15,
    // which the pick list does not name).
    const qlonglong kind = docs->isEmpty() ? 1 : rt::asInt(docs->value(u"doctype"_s)) + 1;
    docs->append();
    docs->setValue(u"doctype"_s, kind);
    grDocs->setFocus();
}

void TOrgDocsLists::btnDelDocsClick()
{
    DBMod->myDocs->deleteRecord();
}

void TOrgDocsLists::btnApplyDocsClick()
{
    if (!grDocs->finishEditing())
        return;
    rt::Dataset* docs = DBMod->myDocs;
    if (docs->isEditing())
        docs->post();
}
