#include "ui/main/BranchFrmUnit.h"

#include "data/CodeLists.h"
#include "reports/DBMod.h"
#include "runtime/widgets/controls/FullTextToolTips.h"
#include "ui/card/DialogFont.h"
#include "ui/common/Command.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TBranchFrm* BranchFrm = nullptr;

namespace {

struct BranchRow {
    quint16 id;
    QString title;
    qlonglong code;
};

// Rows of the branches dataset with the given parent, in ascending id order
// (the dataset's own order). The dataset is read again first (unless asked
// not to): the branch commands store their rows directly.
QList<BranchRow> branchRows(quint16 parent, bool readAgain = true)
{
    rt::Dataset* ds = DBMod->myBranch;
    if (!ds->isOpen())
        ds->open();
    else if (readAgain)
        ds->refresh();
    const int idCol = ds->columnIndex(u"id"_s);
    const int titleCol = ds->columnIndex(u"title"_s);
    const int codeCol = ds->columnIndex(u"code"_s);
    const int parentCol = ds->columnIndex(u"parent_id"_s);
    QList<BranchRow> rows;
    for (int row = 0; row < ds->recordCount(); ++row) {
        if (rt::asInt(ds->value(row, parentCol)) != parent)
            continue;
        rows.append({quint16(rt::asInt(ds->value(row, idCol))), rt::asText(ds->value(row, titleCol)),
                     rt::asInt(ds->value(row, codeCol))});
    }
    return rows;
}

QString branchLabel(const BranchRow& r)
{
    return codes::branchCodeText(r.code) + u". "_s + r.title;
}

QString subBranchLabel(const QString& parentCode, const BranchRow& r)
{
    return parentCode + u'.' + codes::branchCodeText(r.code) + u'.' + r.title;
}

QString codeTextOf(quint16 branch)
{
    return codes::branchCodeText(rt::asInt(DBMod->myBranch->lookup(u"id"_s, qlonglong(branch), u"code"_s)));
}

} // namespace

quint16 NodeNumber(const QTreeWidgetItem* node)
{
    return node ? quint16(node->data(0, Qt::UserRole).toUInt()) : 0;
}

int NodeLevel(const QTreeWidgetItem* node)
{
    if (!node)
        return -1;
    int level = 0;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        ++level;
    return level;
}

bool IsBranchUnloaded(const QTreeWidgetItem* node)
{
    return NodeLevel(node) == 1 && node->childCount() > 0 && NodeNumber(node->child(0)) == 0;
}

QTreeWidgetItem* AddBranchNode(QTreeWidgetItem* parent, const QString& label, quint16 number)
{
    auto* node = new QTreeWidgetItem(parent, QStringList{label});
    node->setData(0, Qt::UserRole, uint(number));
    return node;
}

void FillBranchTree(QTreeWidget* tree)
{
    const QList<BranchRow> rows = branchRows(0);

    tree->setUpdatesEnabled(false);
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, QStringList{u"Все отрасли"_s});
    root->setData(0, Qt::UserRole, 0u);
    for (const BranchRow& r : rows) {
        QTreeWidgetItem* node = AddBranchNode(root, branchLabel(r), r.id);
        AddBranchNode(node, QString(), 0); // placeholder: sub-branches load on expansion
    }
    root->setExpanded(false);
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    tree->setUpdatesEnabled(true);
}

void ExpandBranchNode(QTreeWidget* tree, QTreeWidgetItem* node)
{
    if (!IsBranchUnloaded(node))
        return;
    const quint16 number = NodeNumber(node);
    const QList<BranchRow> rows = branchRows(number);
    // The parent's code text is read from the table, not cut from the label,
    // so a code of 100 or more still gives the right text.
    const QString parentCode = codeTextOf(number);

    tree->setUpdatesEnabled(false);
    qDeleteAll(node->takeChildren());
    for (const BranchRow& r : rows)
        AddBranchNode(node, subBranchLabel(parentCode, r), r.id);
    tree->setUpdatesEnabled(true);
}

namespace {

// The tree's loaded nodes show the table as it is (rows read just before).
bool showsTheTable(const QTreeWidgetItem* root)
{
    const QList<BranchRow> branches = branchRows(0, false);
    if (root->childCount() != branches.size())
        return false;
    for (int i = 0; i < branches.size(); ++i) {
        const QTreeWidgetItem* node = root->child(i);
        if (NodeNumber(node) != branches[i].id || node->text(0) != branchLabel(branches[i]))
            return false;
        if (IsBranchUnloaded(node))
            continue;
        const QList<BranchRow> subs = branchRows(branches[i].id, false);
        const QString code = codes::branchCodeText(branches[i].code);
        if (node->childCount() != subs.size())
            return false;
        for (int j = 0; j < subs.size(); ++j)
            if (NodeNumber(node->child(j)) != subs[j].id ||
                node->child(j)->text(0) != subBranchLabel(code, subs[j]))
                return false;
    }
    return true;
}

} // namespace

bool RefreshBranchTree(QTreeWidget* tree)
{
    QTreeWidgetItem* root = tree->topLevelItem(0);
    if (root) {
        if (DBMod->myBranch->isOpen())
            DBMod->myBranch->refresh();
        else
            DBMod->myBranch->open();
        if (showsTheTable(root))
            return false;
    }
    // What the user had open and chosen, by branch id.
    const bool rootExpanded = root && root->isExpanded();
    QList<quint16> expanded;
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->isExpanded())
            expanded << NodeNumber(root->child(i));
    const QTreeWidgetItem* current = tree->currentItem();
    const int currentLevel = NodeLevel(current);
    const quint16 currentId = NodeNumber(current);
    const quint16 currentParent = currentLevel == 2 ? NodeNumber(current->parent()) : 0;

    FillBranchTree(tree);
    root = tree->topLevelItem(0);
    tree->setUpdatesEnabled(false);
    root->setExpanded(rootExpanded);
    QTreeWidgetItem* again = currentLevel == 0 ? root : nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* node = root->child(i);
        const quint16 id = NodeNumber(node);
        const bool wasOpen = expanded.contains(id) || (currentLevel == 2 && id == currentParent);
        if (wasOpen || (currentLevel == 1 && id == currentId))
            ExpandBranchNode(tree, node);
        node->setExpanded(expanded.contains(id));
        if (currentLevel == 1 && id == currentId)
            again = node;
        for (int j = 0; currentLevel == 2 && id == currentParent && j < node->childCount(); ++j)
            if (NodeNumber(node->child(j)) == currentId)
                again = node->child(j);
    }
    if (again)
        tree->setCurrentItem(again);
    tree->setUpdatesEnabled(true);
    return true;
}

// ---- TBranchFrm ----------------------------------------------------------------

TBranchFrm::TBranchFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"BranchFrm"_s);
    setWindowTitle(u"Выбор отрасли"_s);
    setModal(true);
    setFont(DialogFont());
    resize(360, 420);

    tvBranch = new QTreeWidget(this);
    tvBranch->setObjectName(u"tvBranch"_s);
    // No label stands beside the tree: it is named as the main window's tree.
    tvBranch->setAccessibleName(u"Отраслевой рубрикатор"_s);
    // A branch title wider than the dialog shows whole as a tooltip.
    rt::showFullTextToolTips(tvBranch);
    tvBranch->setHeaderHidden(true);
    tvBranch->setColumnCount(1);
    tvBranch->setEditTriggers(QAbstractItemView::NoEditTriggers);

    btnOk = new QPushButton(u"ОК"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"Отмена"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tvBranch, 1);
    layout->addLayout(buttons);

    // Esc rejects as well (QDialog's own key).
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ui::connectCommand(tvBranch, &QTreeWidget::itemExpanded, this, &TBranchFrm::tvBranchExpanding);
}

TBranchFrm::~TBranchFrm() = default;

void TBranchFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::runCommand(this, [this] { FormShow(); });
}

void TBranchFrm::FormShow()
{
    FillBranchTree(tvBranch);
}

void TBranchFrm::tvBranchExpanding(QTreeWidgetItem* node)
{
    ExpandBranchNode(tvBranch, node);
}
