#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// ---- Branch trees ----------------------------------------------------------
//
// Both branch trees (the main window's navigation tree and the choice
// dialog's) hold the same nodes: the root "Все отрасли" (number 0), the
// first-level branches under it and their sub-branches under those. Each node
// carries its branch row's id in Qt::UserRole. A first-level node whose first
// child has the number 0 holds only a placeholder: its sub-branches are loaded
// on its first expansion.

// The number (branch id) a node carries; 0 for the root, a placeholder or none.
quint16 NodeNumber(const QTreeWidgetItem* node);
// 0 the root, 1 a branch, 2 a sub-branch; -1 for no node.
int NodeLevel(const QTreeWidgetItem* node);
// True when the node is a first-level branch whose sub-branches are not loaded.
bool IsBranchUnloaded(const QTreeWidgetItem* node);
// Adds a child node with a label and a number at the end of parent's children.
QTreeWidgetItem* AddBranchNode(QTreeWidgetItem* parent, const QString& label, quint16 number);

// Rebuilds a tree from the branches table: the root and the first-level
// branches, each with a placeholder. The root stays collapsed, no node selected.
void FillBranchTree(QTreeWidget* tree);
// Loads a first-level node's sub-branches on its first expansion (replacing
// the placeholder); does nothing for a node that is already loaded.
void ExpandBranchNode(QTreeWidget* tree, QTreeWidgetItem* node);
// Brings a tree filled by FillBranchTree up to the branches table after
// another program changed it: when a shown label or the set of branches
// differs, the tree is rebuilt with the same nodes expanded and the same
// node current where they still exist. Returns whether it was rebuilt.
bool RefreshBranchTree(QTreeWidget* tree);

// The branch choice dialog: the card re-assigns an organisation with it. It is
// created once at start-up and refills its tree each time it is shown.
class TBranchFrm : public QDialog {
    Q_OBJECT
public:
    explicit TBranchFrm(QWidget* parent = nullptr);
    ~TBranchFrm() override;

    QTreeWidget* tvBranch = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void FormShow();
    void tvBranchExpanding(QTreeWidgetItem* node);

protected:
    void showEvent(QShowEvent* event) override;
};

// The choice dialog's instance, created at start-up and living until the end.
extern TBranchFrm* BranchFrm;
