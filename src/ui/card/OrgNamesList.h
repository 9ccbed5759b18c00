#pragma once

#include <QWidget>

class QGroupBox;
class QToolButton;

namespace rt {
class DBGrid;
struct GridColumn;
} // namespace rt

// The renamings of the organisation on the card's "История организации" tab:
// the group "Переименования" with the list over myNames and its three
// buttons, placed above the history memo. Bound to the data module's source
// when first shown, or by bindControls().
class TOrgNamesList : public QWidget {
    Q_OBJECT
public:
    explicit TOrgNamesList(QWidget* parent = nullptr);
    ~TOrgNamesList() override;

    QGroupBox* gbNames = nullptr; // "Переименования"
    QToolButton* btnNewName = nullptr;
    QToolButton* btnDelName = nullptr;
    QToolButton* btnApplyName = nullptr;
    rt::DBGrid* grNames = nullptr;

    void bindControls();
    // Rows only displayed (a register that cannot be written), or edited again.
    void showReadOnly(bool readOnly);

    void btnNewNameClick();
    void btnDelNameClick();
    void btnApplyNameClick();

    static QList<rt::GridColumn> NameColumns();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool bound_ = false;
};
