#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QToolButton;

namespace rt {
class DBGrid;
class DBMemo;
struct GridColumn;
} // namespace rt

// The card's "Мероприятия" tab: the organisation's checks ("Проверки", over
// myChecks, with the recommendation of the current check under the list) and
// its seminars ("Семинары", over mySeminars). Their buttons run the data
// module's operations; posting a check moves the organisation's nextcheck
// (the data module's rule), which is stored or dropped with the organisation.
//
// Bound to the data module's sources when first shown, or by bindControls().
class TOrgEventsLists : public QWidget {
    Q_OBJECT
public:
    explicit TOrgEventsLists(QWidget* parent = nullptr);
    ~TOrgEventsLists() override;

    QGroupBox* gbChecks = nullptr; // "Проверки"
    QToolButton* btnNewCheck = nullptr;
    QToolButton* btnDelCheck = nullptr;
    QToolButton* btnApply = nullptr;
    rt::DBGrid* grChecks = nullptr;
    QLabel* lblRecommend = nullptr;
    rt::DBMemo* edRecommend = nullptr;
    QGroupBox* gbSeminars = nullptr; // "Семинары"
    QToolButton* btnNewSeminar = nullptr;
    QToolButton* btnCancelSeminar = nullptr;
    QToolButton* btnApplySeminar = nullptr;
    rt::DBGrid* grSeminar = nullptr;

    void bindControls();
    // Rows only displayed (a register that cannot be written), or edited again.
    void showReadOnly(bool readOnly);

    void btnNewCheckClick();
    void btnDelCheckClick();
    void btnApplyClick();
    void btnNewSeminarClick();
    void btnCancelSeminarClick();
    void btnApplySeminarClick();

    static QList<rt::GridColumn> CheckColumns();
    static QList<rt::GridColumn> SeminarColumns();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();

    bool bound_ = false;
};
