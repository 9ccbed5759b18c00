#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace rt {
class BarChart;
class BarSeries;
} // namespace rt

// The charts window: the number of organisations per branch as horizontal
// bars, and its export to a spreadsheet. Created for each showing and
// destroyed afterwards; it opens with an empty chart, filled by "OK" (each
// press reads the register again) or by the export.
class TChartFrm : public QDialog {
    Q_OBJECT
public:
    explicit TChartFrm(QWidget* parent = nullptr);
    ~TChartFrm() override;

    rt::BarChart* Chart1 = nullptr;
    rt::BarSeries* Series1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cbGroupBy = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnok = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnokClick();
    // "Экспорт данных...": fills the chart first when it is empty, then
    // writes its points into a new workbook.
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    bool centred_ = false;
};
