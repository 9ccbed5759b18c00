#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The choice of the working folder on a start from the desktop menu: a
// notice, the folder (proposed, typed or chosen with "Обзор..."), "Открыть"
// and "Выход". "Открыть" on a folder without a register offers to create one
// there with the administrator's tool.
class TWorkDirFrm : public QDialog {
    Q_OBJECT
public:
    TWorkDirFrm(const QString& notice, const QString& proposed, QString adminTool, QWidget* parent = nullptr);

    // The folder accepted with "Открыть" (it holds a register).
    QString chosenFolder() const { return chosen_; }

    QLabel* lblNotice = nullptr;
    QLabel* lblFolder = nullptr;
    QLineEdit* edFolder = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnExit = nullptr;

private:
    void btnBrowseClick();
    void btnOpenClick();

    QString adminTool_;
    QString chosen_;
};
