#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QToolButton;

namespace rt {
class DBEdit;
class DBGrid;
class DBMemo;
struct GridColumn;
} // namespace rt

// The card's "Документы" tab: the organisation's documents by kind ("Текущие",
// over myDocs, ordered by kind) with its three buttons, and its losses of
// documents ("Утраты документов", over myLosses) edited in their grid and
// the three edits under it.
//
// The controls are bound to the data module's sources when the lists are
// first shown (the card exists before the data module) or by bindControls().
// Which datasets are open is the card's tab lifecycle; the documents buttons
// open myDocs themselves when it is closed.
class TOrgDocsLists : public QWidget {
    Q_OBJECT
public:
    explicit TOrgDocsLists(QWidget* parent = nullptr);
    ~TOrgDocsLists() override;

    QGroupBox* gbDocs = nullptr; // "Текущие"
    QToolButton* btnNewDocs = nullptr;
    QToolButton* btnDelDocs = nullptr;
    QToolButton* btnApplyDocs = nullptr;
    rt::DBGrid* grDocs = nullptr;
    QGroupBox* gbLosses = nullptr; // "Утраты документов"
    rt::DBGrid* grDocLoss = nullptr;
    QLabel* lblCaptions = nullptr;
    rt::DBMemo* edCaptions = nullptr;
    QLabel* lblReason = nullptr;
    rt::DBEdit* edReason = nullptr;
    QLabel* lblActions = nullptr;
    rt::DBEdit* edActions = nullptr;

    // Binds the grids and edits to the data module's sources (once).
    void bindControls();
    // Rows only displayed (a register that cannot be written), or edited again.
    void showReadOnly(bool readOnly);

    // A new document row: the kind after the current row's (1 on an empty list).
    void btnNewDocsClick();
    // Deletes the current document row without asking (a new row is only dropped).
    void btnDelDocsClick();
    // Stores the pending document row.
    void btnApplyDocsClick();

    static QList<rt::GridColumn> DocsColumns();
    static QList<rt::GridColumn> LossColumns();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();

    bool bound_ = false;
};
