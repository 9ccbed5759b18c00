#pragma once

#include <QDialog>
#include <QPixmap>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The About dialog: the program's emblem, name, maker, two links to the
// maker and the version. Created for each showing and destroyed after it.
class TAboutFrm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutFrm(QWidget* parent = nullptr);

    // The maker's name and addresses shown and opened by the dialog.
    static const QString& CompanyName();
    static const QString& WebAddress();
    static const QString& SupportEmail();
    // The emblem, drawn at 124 x 124.
    static QPixmap Emblem();

    QFrame* Bevel1 = nullptr;
    QLabel* Image1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* lblCompany = nullptr;
    QLabel* lblCompanyName = nullptr;
    QLabel* lblURL = nullptr;
    QLabel* lblWeb = nullptr;
    QLabel* lblEmail = nullptr;
    QLabel* lblEmailAddress = nullptr;
    QLabel* lblVersion = nullptr;
    QPushButton* Button1 = nullptr;

    void lblWebClick();
    void lblEmailAddressClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
