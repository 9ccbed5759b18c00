#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The rows of a workbook that cannot be taken, one a line ("лист …, строка
// …: …"), shown after the check of "Получить данные..." found any; the list
// can be saved as a text file.
class TImportProblemsFrm : public QDialog {
    Q_OBJECT
public:
    TImportProblemsFrm(const QStringList& problems, QWidget* parent = nullptr);

    QLabel* lblProblems = nullptr;
    QPlainTextEdit* memProblems = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

    void btnSaveClick();

private:
    QStringList problems_;
};
