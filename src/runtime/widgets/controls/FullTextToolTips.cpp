#include "runtime/widgets/controls/FullTextToolTips.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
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

// The tooltip of one control showing one text: the text when it is cut. A
// tooltip of the control's own wins. Also for a disabled control, whose fields
// only display (the application sends tooltips to disabled widgets too).
template <class Control> class ControlTips : public QObject {
public:
    explicit ControlTips(Control* control) : QObject(control), control_(control) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !control_->toolTip().isEmpty())
            return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = fullTextToolTip(control_);
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, control_);
        return true;
    }

private:
    Control* control_;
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

QString fullTextToolTip(const QLineEdit* edit)
{
    const QString text = edit->displayText();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.state |= QStyle::State_Sunken;
    // The room the edit paints its line in: its contents less the text
    // margins and the edit's own two pixels on each side.
    const QRect contents = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                               .marginsRemoved(edit->textMargins());
    const int room = contents.width() - 2 * 2;
    return !text.isEmpty() && edit->fontMetrics().horizontalAdvance(text) + 1 > room ? text : QString();
}

void showFullTextToolTips(QAbstractItemView* view)
{
    view->viewport()->installEventFilter(new ViewTips(view));
}

void showFullTextToolTips(QComboBox* combo)
{
    combo->installEventFilter(new ControlTips<QComboBox>(combo));
    showFullTextToolTips(combo->view());
}

void showFullTextToolTips(QLineEdit* edit)
{
    edit->installEventFilter(new ControlTips<QLineEdit>(edit));
}

} // namespace rt
