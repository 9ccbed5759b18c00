#include "ui/card/OrgEventsLists.h"

#include "data/CodeLists.h"
#include "reports/DBMod.h"
#include "runtime/ui/Accessible.h"
#include "runtime/widgets/controls/DBEdit.h"
#include "runtime/widgets/grid/DBGrid.h"
#include "ui/card/DetailListParts.h"
#include "ui/common/Command.h"

#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TOrgEventsLists::TOrgEventsLists(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"OrgEventsLists"_s);
    createControls();
    ui::connectCommand(btnNewCheck, &QToolButton::clicked, this, &TOrgEventsLists::btnNewCheckClick);
    ui::connectCommand(btnDelCheck, &QToolButton::clicked, this, &TOrgEventsLists::btnDelCheckClick);
    ui::connectCommand(btnApply, &QToolButton::clicked, this, &TOrgEventsLists::btnApplyClick);
    ui::connectCommand(btnNewSeminar, &QToolButton::clicked, this, &TOrgEventsLists::btnNewSeminarClick);
    ui::connectCommand(btnCancelSeminar, &QToolButton::clicked, this,
                       &TOrgEventsLists::btnCancelSeminarClick);
    ui::connectCommand(btnApplySeminar, &QToolButton::clicked, this, &TOrgEventsLists::btnApplySeminarClick);
}

TOrgEventsLists::~TOrgEventsLists() = default;

QList<rt::GridColumn> TOrgEventsLists::CheckColumns()
{
    return RuledColumns(u"events"_s, {DetailColumn(u"type"_s, u"Тип"_s, 89, &codes::checkType()),
                                      DetailColumn(u"date"_s, u"Дата"_s, 76),
                                      DetailColumn(u"result"_s, u"Результат"_s, 144, &codes::checkResult()),
                                      DetailColumn(u"due"_s, u"Срок"_s, 65),
                                      DetailColumn(u"executive"_s, u"Исполнитель"_s, 88)});
}

QList<rt::GridColumn> TOrgEventsLists::SeminarColumns()
{
    return RuledColumns(u"seminars"_s, {DetailColumn(u"date"_s, u"Дата проведения"_s, 98),
                                        DetailColumn(u"topic"_s, u"Тема семинара"_s, 261),
                                        DetailColumn(u"person"_s, u"Кто проводил"_s, 105)});
}

void TOrgEventsLists::createControls()
{
    gbChecks = new QGroupBox(u"Проверки"_s, this);
    gbChecks->setObjectName(u"gbChecks"_s);
    const DetailButtons checkButtons =
        MakeDetailButtons(gbChecks, {"btnNewCheck", u"Новая проверка"_s},
                          {"btnDelCheck", u"Отменить проверку"_s}, {"btnApply", u"Сохранить изменения"_s});
    btnNewCheck = checkButtons.add;
    btnDelCheck = checkButtons.remove;
    btnApply = checkButtons.apply;
    grChecks = new rt::DBGrid(gbChecks);
    grChecks->setObjectName(u"grChecks"_s);
    SetUpDetailGrid(grChecks, gbChecks->title(), true);
    grChecks->setColumns(CheckColumns());
    lblRecommend = new QLabel(u"Рекомендация"_s, gbChecks);
    edRecommend = new rt::DBMemo(gbChecks);
    edRecommend->setObjectName(u"edRecommend"_s);
    edRecommend->setFixedHeight(52);
    rt::nameByLabel(lblRecommend, edRecommend);
    QVBoxLayout* checks = LayOutDetailGroup(gbChecks, checkButtons, grChecks);
    checks->addSpacing(2);
    checks->addWidget(lblRecommend);
    checks->addWidget(edRecommend);

    gbSeminars = new QGroupBox(u"Семинары"_s, this);
    gbSeminars->setObjectName(u"gbSeminars"_s);
    const DetailButtons seminarButtons = MakeDetailButtons(
        gbSeminars, {"btnNewSeminar", u"Добавить семинар"_s},
        {"btnCancelSeminar", u"Удалить текущую запись"_s}, {"btnApplySeminar", u"Сохранить изменения"_s});
    btnNewSeminar = seminarButtons.add;
    btnCancelSeminar = seminarButtons.remove;
    btnApplySeminar = seminarButtons.apply;
    grSeminar = new rt::DBGrid(gbSeminars);
    grSeminar->setObjectName(u"grSeminar"_s);
    SetUpDetailGrid(grSeminar, gbSeminars->title(), true);
    grSeminar->setColumns(SeminarColumns());
    LayOutDetailGroup(gbSeminars, seminarButtons, grSeminar);
    // Both lists of the page save with "Сохранить изменения": their group tells which.
    rt::nameWithGroup(gbChecks, btnApply);
    rt::nameWithGroup(gbSeminars, btnApplySeminar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(gbChecks, 3);
    layout->addWidget(gbSeminars, 2);
}

void TOrgEventsLists::bindControls()
{
    if (bound_ || !DBMod)
        return;
    bound_ = true;
    BindDetailGrid(grChecks, DBMod->srcChecks);
    edRecommend->bind(DBMod->srcChecks, u"recommendation"_s);
    BindDetailGrid(grSeminar, DBMod->srcSeminars);
}

void TOrgEventsLists::showReadOnly(bool readOnly)
{
    ShowDetailReadOnly({btnNewCheck, btnDelCheck, btnApply, grChecks, edRecommend, btnNewSeminar,
                        btnCancelSeminar, btnApplySeminar, grSeminar},
                       readOnly);
}

void TOrgEventsLists::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    bindControls();
}

void TOrgEventsLists::btnNewCheckClick()
{
    if (grChecks->finishEditing())
        DBMod->AddCheck();
}

void TOrgEventsLists::btnDelCheckClick()
{
    DBMod->DeleteCheck();
}

void TOrgEventsLists::btnApplyClick()
{
    if (grChecks->finishEditing())
        DBMod->PostCheck();
}

void TOrgEventsLists::btnNewSeminarClick()
{
    if (grSeminar->finishEditing())
        DBMod->AddSeminar();
}

void TOrgEventsLists::btnCancelSeminarClick()
{
    DBMod->DeleteSeminar();
}

void TOrgEventsLists::btnApplySeminarClick()
{
    if (grSeminar->finishEditing())
        DBMod->PostSeminar();
}
