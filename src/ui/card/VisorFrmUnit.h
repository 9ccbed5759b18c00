#pragma once

#include <QDialog>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace rt {
class DBComboBox;
class DBEdit;
class DBGrid;
} // namespace rt

// The supervisors dialog over the data module's myVisors: the list of names
// on the left chooses the current supervisor, whose name and position the
// group on the right edits. Created once at start-up and reused.
//
// Rows are stored as the dataset stores them: moving to another supervisor or
// "Добавить" posts a changed row at once. "OK" posts what is pending;
// "Отмена" (also Esc and the close box) drops the change still pending, the
// rows already stored stay. When the dialog closes the list is read again, so
// that everyone who lists myVisors (the card's supervisor lookup) sees it
// ordered by name with the new and renamed supervisors in their places.
//
// The list's own delete key (Ctrl+Delete) removes the current supervisor
// after a confirmation, unless organisations still name that supervisor:
// then it refuses and says how many.
class TVisorFrm : public QDialog {
    Q_OBJECT
public:
    // Modal results of OK and Отмена.
    static constexpr int ResultOk = 1;
    static constexpr int ResultCancel = 2;

    explicit TVisorFrm(QWidget* parent = nullptr);
    ~TVisorFrm() override;

    rt::DBGrid* DBGridEh1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    rt::DBEdit* edName = nullptr;
    QLabel* Label2 = nullptr;
    rt::DBComboBox* cbPosition = nullptr;
    QFrame* Bevel1 = nullptr;
    QPushButton* btnAddVisor = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void FormShow();
    void btnAddVisorClick();
    void btnOkClick();
    // Drops the pending change; reject() then closes with ResultCancel.
    void btnCancelClick();
    // The list's delete key: refuses a supervisor still in use, else asks and deletes.
    void DBGridEh1DeleteKey();

    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    // Reads the list again (ordered by name) unless a row is still pending.
    void reorderList();
};

// The supervisors dialog's instance, created at start-up and living until the end.
extern TVisorFrm* VisorFrm;
