#include "ui/card/OrgNamesList.h"

#include "reports/DBMod.h"
#include "runtime/widgets/grid/DBGrid.h"
#include "ui/card/DetailListParts.h"
#include "ui/common/Command.h"

#include <QGroupBox>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TOrgNamesList::TOrgNamesList(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"OrgNamesList"_s);
    gbNames = new QGroupBox(u"Переименования"_s, this);
    gbNames->setObjectName(u"gbNames"_s);
    const DetailButtons buttons = MakeDetailButtons(gbNames, {"btnNewName", u"Новая запись"_s},
                                                    {"btnDelName", u"Удалить текущую запись"_s},
                                                    {"btnApplyName", u"Сохранить изменения"_s});
    btnNewName = buttons.add;
    btnDelName = buttons.remove;
    btnApplyName = buttons.apply;
    grNames = new rt::DBGrid(gbNames);
    grNames->setObjectName(u"grNames"_s);
    SetUpDetailGrid(grNames, gbNames->title(), true);
    grNames->setColumns(NameColumns());
    LayOutDetailGroup(gbNames, buttons, grNames);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gbNames);

    ui::connectCommand(btnNewName, &QToolButton::clicked, this, &TOrgNamesList::btnNewNameClick);
    ui::connectCommand(btnDelName, &QToolButton::clicked, this, &TOrgNamesList::btnDelNameClick);
    ui::connectCommand(btnApplyName, &QToolButton::clicked, this, &TOrgNamesList::btnApplyNameClick);
}

TOrgNamesList::~TOrgNamesList() = default;

QList<rt::GridColumn> TOrgNamesList::NameColumns()
{
    return RuledColumns(u"names"_s, {DetailColumn(u"fullname"_s, u"Наименование"_s, 294),
                                     DetailColumn(u"date_s"_s, u"Начальн. дата"_s, 85),
                                     DetailColumn(u"date_e"_s, u"Конечн. дата"_s, 87)});
}

void TOrgNamesList::bindControls()
{
    if (bound_ || !DBMod)
        return;
    bound_ = true;
    BindDetailGrid(grNames, DBMod->srcNames);
}

void TOrgNamesList::showReadOnly(bool readOnly)
{
    ShowDetailReadOnly({btnNewName, btnDelName, btnApplyName, grNames}, readOnly);
}

void TOrgNamesList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    bindControls();
}

void TOrgNamesList::btnNewNameClick()
{
    if (grNames->finishEditing())
        DBMod->AddRenaming();
}

void TOrgNamesList::btnDelNameClick()
{
    DBMod->DeleteRenaming();
}

void TOrgNamesList::btnApplyNameClick()
{
    if (grNames->finishEditing())
        DBMod->PostRenaming();
}
