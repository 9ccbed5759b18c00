#pragma once

#include "runtime/db/Dataset.h"
#include "runtime/widgets/controls/DataControl.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>

namespace rt {

// A drop-down bound to a column that holds a key of another dataset (the
// list): it lists the display column of the list's rows, shows the display of
// the row whose key equals the stored value (no entry when none does) and
// stores that row's key. The list is read again whenever the list dataset
// resets or its rows change (while its data source is enabled); the list's
// current row never moves.
class DBLookupCombo : public DataControl<QComboBox> {
    Q_OBJECT
public:
    explicit DBLookupCombo(QWidget* parent = nullptr);
    ~DBLookupCombo() override;

    void setList(DataSource* list, const QString& keyField, const QString& displayField);

    bool isSelected() const { return currentIndex() >= 0; }
    // The key of the shown entry; invalid when none.
    QVariant key() const;
    // Shows the entry of the key and stores it as if the user had chosen it.
    void setKey(const QVariant& key);

protected:
    void showValue() override;

private:
    void connectList();
    void reloadList();
    void showIndex(int index);
    void userChose(int index);
    int indexOf(const QVariant& key) const;

    QPointer<DataSource> list_;
    QPointer<Dataset> listConnected_;
    QString keyField_;
    QString displayField_;
    QList<QVariant> keys_;
    QList<QMetaObject::Connection> listConnections_;
    QVariant shownKey_;
    int filling_ = 0;
};

// True when two keys are equal: numerically when both are numbers (or text
// of numbers), else as text; NULL equals nothing.
bool sameKey(const QVariant& a, const QVariant& b);

} // namespace rt
