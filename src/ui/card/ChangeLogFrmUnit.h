#pragma once

#include "data/ChangeLog.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QList>
#include <QSet>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

// The entries of the change log as a read-only table, newest first.
class ChangeLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { When, User, Code, Organisation, Section, Action, Field, Old, New, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;
    void setEntries(QList<data::ChangeEntry> entries);
    const data::ChangeEntry& entry(int row) const { return entries_[row]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<data::ChangeEntry> entries_;
};

// The change log window. Of one organisation (opened from the card) or of
// the whole register (the main window's "Вид" menu, deleted organisations
// included): the entries newest first, filtered by field and by a range of
// dates. "Вернуть значение" stores the chosen entry's old value back (a
// deletion: the row again); "Восстановить организацию", in the register's
// window, stores a deleted organisation again with its lists. Both are
// logged themselves. A new window for each showing.
class TChangeLogFrm : public QDialog {
    Q_OBJECT
public:
    // orgId invalid: the whole register.
    TChangeLogFrm(QWidget* parent, const QVariant& orgId, const QString& orgTitle);
    ~TChangeLogFrm() override;

    QComboBox* cbField = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QTableView* grEntries = nullptr;
    QLabel* lblCount = nullptr;
    QPushButton* btnRevert = nullptr;
    QPushButton* btnRestore = nullptr; // only for the whole register
    QPushButton* btnClose = nullptr;

    ChangeLogModel* model() const { return model_; }
    // Reads the entries again under the filters.
    void Reload();
    void btnRevertClick();
    void btnRestoreClick();

private:
    void createControls();
    void fillFields();
    void updateButtons();
    const data::ChangeEntry* currentEntry() const;

    QVariant orgId_;
    ChangeLogModel* model_ = nullptr;
    QSet<qlonglong> deleted_; // organisations no longer in the register
};
