#pragma once

#include <QWidget>

class QToolButton;

namespace rt {
class DBGrid;
struct GridColumn;
} // namespace rt

// The renamings of the organisation on the card's "История организации" tab:
// the list over myNames with its three buttons, placed in the card's group
// "Переименования". Bound to the data module's source when first shown, or
// by bindControls().
class TOrgNamesList : public QWidget {
    Q_OBJECT
public:
    explicit TOrgNamesList(QWidget* parent = nullptr);
    ~TOrgNamesList() override;

    QToolButton* btnNewName = nullptr;
    QToolButton* btnDelName = nullptr;
    QToolButton* btnApplyName = nullptr;
    rt::DBGrid* grNames = nullptr;

    void bindControls();

    void btnNewNameClick();
    void btnDelNameClick();
    void btnApplyNameClick();

    static QList<rt::GridColumn> NameColumns();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool bound_ = false;
};
