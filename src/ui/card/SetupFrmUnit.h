#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// The parameters dialog: the acquisition profile that new organisations start
// with. It reads the settings file once, when it is created; its selection is
// kept between openings (Отмена included). OK stores the choice in the file at
// once; the caller then makes it the running program's default profile.
class TSetupFrm : public QDialog {
    Q_OBJECT
public:
    // Modal results of the two buttons.
    static constexpr int ResultOk = 1;
    static constexpr int ResultCancel = 2;

    explicit TSetupFrm(QWidget* parent = nullptr);
    ~TSetupFrm() override;

    QLabel* Label1 = nullptr;
    QComboBox* cbProfile = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // The profile code of the selected entry (entry i stands for code i + 1).
    int SelectedProfile() const;

    void FormCreate();
    void btnOkClick();

    // Esc and the close box close with the result of Отмена.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
};

// The parameters dialog's instance, created at start-up and living until the end.
extern TSetupFrm* SetupFrm;
