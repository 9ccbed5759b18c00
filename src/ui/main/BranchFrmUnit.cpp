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
// (the dataset's own order). The dataset is read again first: the branch
// commands store their rows directly.
QList<BranchRow> branchRows(quint16 parent)
{
    rt::Dataset* ds = DBMod->myBranch;
    if (ds->isOpen())
        ds->refresh();
    else
        ds->open();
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
        QTreeWidgetItem* node = AddBranchNode(root, codes::branchCodeText(r.code) + u". "_s + r.title, r.id);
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
    const QString parentCode =
        codes::branchCodeText(rt::asInt(DBMod->myBranch->lookup(u"id"_s, qlonglong(number), u"code"_s)));

    tree->setUpdatesEnabled(false);
    qDeleteAll(node->takeChildren());
    for (const BranchRow& r : rows)
        AddBranchNode(node, parentCode + u'.' + codes::branchCodeText(r.code) + u'.' + r.title, r.id);
    tree->setUpdatesEnabled(true);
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
