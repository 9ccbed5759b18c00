#include "runtime/widgets/controls/FullTextToolTips.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QToolTip>

namespace rt {

namespace {

// The room a view leaves on each side of an item's text.
int textMargin(const QWidget* w)
{
    return w->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
}

class ViewTips : public QObject {
public:
    explicit ViewTips(QAbstractItemView* view) : QObject(view), view_(view) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = view_->indexAt(help->pos());
        if (index.data(Qt::ToolTipRole).isValid())
            return false; // the item has a tooltip of its own
        const QString text = fullTextToolTip(view_, help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, view_->viewport(), view_->visualRect(index));
        return true;
    }

private:
    QAbstractItemView* view_;
};

class ComboTips : public QObject {
public:
    explicit ComboTips(QComboBox* combo) : QObject(combo), combo_(combo) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !combo_->toolTip().isEmpty())
            return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = fullTextToolTip(combo_);
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, combo_);
        return true;
    }

private:
    QComboBox* combo_;
};

} // namespace

QString fullTextToolTip(const QAbstractItemView* view, const QPoint& pos)
{
    const QModelIndex index = view->indexAt(pos);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!index.isValid() || text.isEmpty())
        return {};
    const QRect rect = view->visualRect(index);
    const QVariant fontData = index.data(Qt::FontRole);
    const QFont font = fontData.isValid() ? fontData.value<QFont>() : view->font();
    // The room the view paints the text in: the visible part of the item, less
    // the margins on both sides and, in a table with lines, the line.
    const auto* table = qobject_cast<const QTableView*>(view);
    const int line = table && table->showGrid() ? 1 : 0;
    const int shown = std::min(rect.right() + 1, view->viewport()->width()) - std::max(rect.left(), 0);
    const int room = shown - 2 * textMargin(view) - line;
    // Cut exactly when painting it would cut it.
    const QString painted = QFontMetrics(font).elidedText(text, Qt::ElideRight, room);
    return painted != text ? text : QString();
}

QString fullTextToolTip(const QComboBox* combo)
{
    const QString text = combo->currentText();
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return !text.isEmpty() && combo->fontMetrics().horizontalAdvance(text) + 2 > field.width() ? text
                                                                                               : QString();
}

void showFullTextToolTips(QAbstractItemView* view)
{
    view->viewport()->installEventFilter(new ViewTips(view));
}

void showFullTextToolTips(QComboBox* combo)
{
    combo->installEventFilter(new ComboTips(combo));
    showFullTextToolTips(combo->view());
}

} // namespace rt
