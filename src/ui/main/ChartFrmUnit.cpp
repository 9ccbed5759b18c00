#include "ui/main/ChartFrmUnit.h"

#include "reports/DBMod.h"
#include "reports/spreadsheet/ReportSheet.h"
#include "reports/spreadsheet/Spreadsheet.h"
#include "runtime/ui/Accessible.h"
#include "runtime/ui/HelpContext.h"
#include "runtime/widgets/chart/BarChart.h"
#include "runtime/widgets/chart/BarSeries.h"
#include "ui/common/Command.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kTitle = u"Количество организаций по отраслям"_s;

} // namespace

TChartFrm::TChartFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"ChartFrm"_s);
    setWindowTitle(u"Диаграммы"_s);
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose, false);
    rt::setHelpContext(this, 1070);
    // The main window's font (the window does not inherit it by itself).
    if (parent)
        setFont(parent->font());
    createControls();
    resize(770, 580);

    ui::connectCommand(btnok, &QPushButton::clicked, this, &TChartFrm::btnokClick);
    ui::connectCommand(Button1, &QPushButton::clicked, this, &TChartFrm::Button1Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TChartFrm::~TChartFrm() = default;

void TChartFrm::createControls()
{
    Chart1 = new rt::BarChart(this);
    Chart1->setObjectName(u"Chart1"_s);
    Chart1->setAccessibleName(kTitle);
    Chart1->setTitle(kTitle);
    {
        QFont font = Chart1->font();
        font.setBold(true);
        font.setPixelSize(13);
        Chart1->setTitleFont(font);
    }
    Chart1->setLegendTitle(u"Отрасли"_s);
    Chart1->legend()->setShadow(2, 0.5);
    Chart1->setMinimumHeight(200);
    Series1 = Chart1->series();
    Series1->setObjectName(u"Series1"_s);

    Label1 = new QLabel(u"Сгруппировать по"_s, this);
    Label1->setObjectName(u"Label1"_s);
    cbGroupBy = new QComboBox(this);
    cbGroupBy->setObjectName(u"cbGroupBy"_s);
    cbGroupBy->addItems({u"отраслям"_s, u"форме приема"_s, u"профиль комплектования"_s});
    cbGroupBy->setCurrentIndex(0);
    cbGroupBy->setEnabled(false);
    rt::nameByLabel(Label1, cbGroupBy);

    Button1 = new QPushButton(u"Экспорт данных..."_s, this);
    Button1->setObjectName(u"Button1"_s);
    btnok = new QPushButton(u"OK"_s, this);
    btnok->setObjectName(u"btnok"_s);
    btnCancel = new QPushButton(u"Закрыть"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    for (QPushButton* b : {Button1, btnok, btnCancel})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(Label1);
    buttons->addWidget(cbGroupBy);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(btnok);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(8);
    layout->addWidget(Chart1, 1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 8, 0);
    row->addLayout(buttons);
    layout->addLayout(row);
}

void TChartFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (centred_)
        return;
    centred_ = true;
    // Centred over the main window (the parent) when it first shows.
    if (QWidget* owner = parentWidget()) {
        QRect frame = frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        move(frame.topLeft());
    }
}

void TChartFrm::btnokClick()
{
    const rt::BarSeries::Batch batch(*Series1);
    Series1->Clear();
    DBMod->FillBranchChart(*Series1);
}

void TChartFrm::Button1Click()
{
    if (Series1->Count() == 0)
        DBMod->FillBranchChart(*Series1);

    // No error trap: a failing spreadsheet reaches the general error display.
    reports::Spreadsheet excel;
    excel.setVisible(true);
    excel.workbooksAdd(reports::Spreadsheet::kWorksheetTemplate);
    reports::SpreadsheetSheet sheet = excel.worksheet(1, 1);
    sheet.setCell(1, 1, kTitle);
    sheet.setBold(2, 2);
    sheet.setBold(2, 1);
    sheet.setCell(2, 1, u"Отрасль"_s);
    sheet.setColumnWidth(1, 100);
    sheet.setColumnWidth(2, 15);
    sheet.setCell(2, 2, u"Кол-во"_s);
    sheet.setWrapText(1);
    reports::printAsList(sheet, 2, 2);
    for (int i = 0; i < Series1->Count(); ++i) {
        sheet.setCell(i + 3, 1, Series1->point(i).label);
        sheet.setCell(i + 3, 2, Series1->point(i).value);
    }
    excel.release();
    reports::tellCutTexts(excel, u"Диаграммы"_s);
}
