// The branch tree's commands in the main window: its popup menu, expansion,
// and adding, deleting and renaming branches.
#include "ui/main/Main.h"

#include "reports/DBMod.h"
#include "runtime/ui/Dialogs.h"
#include "ui/common/Conflicts.h"
#include "ui/main/BranchFrmUnit.h"

#include <QMenu>
#include <QScopeGuard>
#include <QTreeWidget>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString NewBranchCaption = u"Название отрасли"_s;
const QString BranchPrompt = u"Введите название отрасли"_s;
const QString NewBranchText = u"Новая отрасль"_s;

// Expands a node and, as they load, every node below it.
void expandAll(QTreeWidgetItem* node)
{
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
        expandAll(node->child(i));
}

} // namespace

QTreeWidgetItem* TMainFrm::selectedNode() const
{
    return tvNavTree->currentItem();
}

bool TMainFrm::RefreshNavTree()
{
    const bool muted = std::exchange(treeChangeMuted_, true);
    const auto unmute = qScopeGuard([this, muted] { treeChangeMuted_ = muted; });
    if (!RefreshBranchTree(tvNavTree))
        return false;
    // The chosen branch may have gained or lost sub-branches, or be gone:
    // then the list shows every branch, as with no node chosen.
    if (FilterParts && !SetSubBranchPart(selectedNode()) && !selectedNode())
        SetFilterPart(u"subbranch"_s, QString());
    return true;
}

void TMainFrm::pmTreePopup()
{
    const int level = NodeLevel(selectedNode());
    // With no node selected only a new first-level branch can be made; a
    // register open for reading only takes none.
    const bool writable = !DBMod->ReadOnly;
    N10->setEnabled(writable);
    N11->setEnabled(writable && level == 1);
    N12->setEnabled(writable && (level == 1 || level == 2));
    N26->setEnabled(writable && (level == 1 || level == 2));
    N33->setEnabled(true);
    N34->setEnabled(true);
}

void TMainFrm::tvNavTreeContextPopup(const QPoint& pos)
{
    // The commands act on the node that was clicked: it is selected first
    // (which also filters the list).
    if (QTreeWidgetItem* node = tvNavTree->itemAt(pos))
        tvNavTree->setCurrentItem(node);
    pmTree->popup(tvNavTree->viewport()->mapToGlobal(pos));
}

void TMainFrm::tvNavTreeExpanding(QTreeWidgetItem* node)
{
    ExpandBranchNode(tvNavTree, node);
}

void TMainFrm::N10Click()
{
    const QString answer = rt::Dialogs::input(this, NewBranchCaption, BranchPrompt, NewBranchText, 1180);
    if (answer == NewBranchText)
        return;
    QTreeWidgetItem* root = tvNavTree->topLevelItem(0);
    if (!root)
        return;
    const quint16 id = DBMod->AddBranch(answer, 0);
    // A new branch has no sub-branches yet: it starts loaded, without a placeholder.
    AddBranchNode(root, DBMod->GetBranchCode(id) + u'.' + answer, id);
}

void TMainFrm::N11Click()
{
    QTreeWidgetItem* node = selectedNode();
    if (NodeLevel(node) != 1)
        return;
    const QString answer = rt::Dialogs::input(this, NewBranchCaption, BranchPrompt, NewBranchText, 1180);
    if (answer == NewBranchText)
        return;
    const quint16 id = DBMod->AddBranch(answer, NodeNumber(node));
    AddBranchNode(node, DBMod->GetBranchCode(id) + u'.' + answer, id);
    // A never-expanded branch loads all its sub-branches now, the new one among them.
    if (!node->isExpanded())
        node->setExpanded(true);
}

void TMainFrm::N12Click()
{
    QTreeWidgetItem* node = selectedNode();
    const int level = NodeLevel(node);
    if (level != 1 && level != 2)
        return;
    if (rt::Dialogs::message(
            this, u"Удаление"_s, u"Действительно хотите удалить отрасль: «"_s + node->text(0) + u"»?"_s,
            rt::MsgIcon::Warning, rt::MsgButton::Yes | rt::MsgButton::No, 1180) != rt::MsgButton::Yes)
        return;
    DBMod->DeleteBranch(NodeNumber(node));
    // The command does not refilter the list: the selection is cleared
    // quietly with the node gone.
    treeChangeMuted_ = true;
    tvNavTree->setCurrentItem(nullptr);
    delete node;
    tvNavTree->setCurrentItem(nullptr);
    treeChangeMuted_ = false;
}

void TMainFrm::N26Click()
{
    QTreeWidgetItem* node = selectedNode();
    const int level = NodeLevel(node);
    if (level != 1 && level != 2)
        return;
    const quint16 number = NodeNumber(node);
    const QString old = DBMod->GetBranchTitle(number);
    const QString answer = rt::Dialogs::input(this, u"Новое название отрасли"_s, BranchPrompt, old, 1180);
    if (answer == old)
        return;
    // Renamed only while the title is still the one shown: another program
    // may have renamed the branch while the input box was open.
    QString stored;
    QString title = answer;
    switch (DBMod->RenameBranchFrom(number, old, answer, &stored)) {
    case TDBModData::RenameResult::Gone:
        return;
    case TDBModData::RenameResult::Renamed:
        break;
    case TDBModData::RenameResult::RenamedMeanwhile:
        switch (ui::askConflict(this, u"Отрасль «"_s + node->text(0) + u"»"_s, false,
                                {rt::ConflictField{u"title"_s, u"Название"_s, stored, answer}})) {
        case ui::ConflictChoice::KeepMine:
            if (!DBMod->RenameBranch(number, answer))
                return;
            break;
        case ui::ConflictChoice::TakeStored:
            title = stored;
            break;
        default:
            return;
        }
        break;
    }
    node->setText(0, DBMod->GetBranchCode(number) + u". "_s + title);
}

void TMainFrm::N33Click()
{
    if (QTreeWidgetItem* root = tvNavTree->topLevelItem(0))
        expandAll(root);
}

void TMainFrm::N34Click()
{
    tvNavTree->collapseAll();
}
