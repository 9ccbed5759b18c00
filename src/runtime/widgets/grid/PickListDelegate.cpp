#include "runtime/widgets/grid/PickListDelegate.h"

#include "runtime/ui/Dialogs.h"
#include "runtime/ui/ErrorDisplay.h"
#include "runtime/widgets/controls/TextInput.h"
#include "runtime/widgets/grid/DatasetModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace rt {

PickListDelegate::PickListDelegate(DatasetModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model)
{
}

bool PickListDelegate::isPickColumn(const QModelIndex& index) const
{
    return index.isValid() && index.model() == model_ && index.column() < model_->columns().size() &&
           model_->column(index.column()).hasPickList();
}

QWidget* PickListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    if (!isPickColumn(index)) {
        if (index.model() != model_)
            return QStyledItemDelegate::createEditor(parent, option, index);
        return createLineEditor(parent, index);
    }
    auto* combo = new QComboBox(parent);
    combo->setFrame(false);
    for (const PickItem& item : model_->column(index.column()).pickList)
        combo->addItem(item.caption, item.code);
    // A choice from the list is written at once.
    connect(combo, &QComboBox::activated, this, [this, combo](int) {
        auto* self = const_cast<PickListDelegate*>(this);
        Q_EMIT self->commitData(combo);
    });
    // The list drops down as soon as editing starts.
    QTimer::singleShot(0, combo, [combo] {
        if (combo->isVisible())
            combo->showPopup();
    });
    return combo;
}

namespace {

// Digits a number of the column may need, its sign and separator aside.
int digitsFor(const GridColumn& c)
{
    double most = 0;
    for (const std::optional<double>& bound : {c.minimum, c.maximum})
        if (bound)
            most = std::max(most, std::fabs(*bound));
    return most >= 1 ? int(std::floor(std::log10(most))) + 1 : 1;
}

} // namespace

QLineEdit* PickListDelegate::createLineEditor(QWidget* parent, const QModelIndex& index) const
{
    const GridColumn& c = model_->column(index.column());
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (c.isNumber()) {
        // Digits only (after a minus where the range goes below 0), and one
        // separator in a real column; longer numbers than the range holds
        // cannot be typed.
        const bool negative = !c.minimum || *c.minimum < 0;
        const bool bounded = c.minimum && c.maximum;
        const QString digits = bounded ? u"\\d{0,%1}"_s.arg(digitsFor(c)) : u"\\d*"_s;
        QString pattern = (negative ? u"-?"_s : QString()) + digits;
        if (c.kind == CellKind::Real)
            pattern += u"([.,]\\d*)?"_s;
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    } else if (model_->isDateColumn(index.column())) {
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.\\-]{0,10}"_s), edit));
    } else {
        (new LineInput(edit))->setLimit(c.maxLength);
    }
    editor_ = edit;
    editing_ = index;
    return edit;
}

QString PickListDelegate::refusal() const
{
    if (!editor_ || !editing_.isValid())
        return {};
    return model_->checkEdit(editing_.row(), editing_.column(), editor_->text()).refusal;
}

bool PickListDelegate::tellRefusal() const
{
    const QString why = refusal();
    if (why.isEmpty())
        return true;
    Dialogs::message(editor_, u"Внимание"_s, why, MsgIcon::Warning, MsgButton::Ok);
    return false;
}

// The focus left an editor whose text is refused: told once the focus has
// arrived where it went, then it comes back.
void PickListDelegate::holdLater() const
{
    QTimer::singleShot(0, editor_, [this, edit = editor_] {
        if (!edit || edit != editor_ || !edit->isVisible() || refusal().isEmpty())
            return;
        guarded([this] { tellRefusal(); }, edit);
        if (edit && edit->isVisible())
            edit->setFocus(Qt::OtherFocusReason);
    });
}

bool PickListDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (object == editor_ && editor_) {
        if (event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Return:
            case Qt::Key_Enter: {
                bool accepted = true;
                guarded([&] { accepted = tellRefusal(); }, editor_);
                if (!accepted)
                    return true;
                break;
            }
            default:
                break;
            }
        } else if (event->type() == QEvent::FocusOut && !refusal().isEmpty()) {
            // The editor stays open with what was typed; a pop-up or another
            // window taking the focus gives it back by itself.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                holdLater();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void PickListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || !isPickColumn(index)) {
        // A stored text longer than the column's length is shown whole.
        if (LineInput* input = LineInput::of(qobject_cast<QLineEdit*>(editor)))
            input->allowLength(index.data(Qt::EditRole).toString().size());
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString code = asText(index.data(Qt::EditRole));
    int found = -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (asText(combo->itemData(i)) == code) {
            found = i;
            break;
        }
    }
    combo->setCurrentIndex(found);
}

void PickListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || !isPickColumn(index)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    if (combo->currentIndex() >= 0)
        model->setData(index, combo->currentData(), Qt::EditRole);
}

void PickListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    if (!selected || !index.data(Qt::BackgroundRole).canConvert<QBrush>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's own colour and normal text, then the frame.
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, plain, index);

    const auto* view = qobject_cast<const QTableView*>(option.widget);
    const bool wholeRows = view && view->selectionBehavior() == QAbstractItemView::SelectRows;
    bool leftEdge = true;
    bool rightEdge = true;
    if (wholeRows) {
        const QHeaderView* header = view->horizontalHeader();
        int firstShown = -1;
        int lastShown = -1;
        for (int visual = 0; visual < header->count(); ++visual) {
            if (header->isSectionHidden(header->logicalIndex(visual)))
                continue;
            if (firstShown < 0)
                firstShown = visual;
            lastShown = visual;
        }
        const int visual = header->visualIndex(index.column());
        leftEdge = visual == firstShown;
        rightEdge = visual == lastShown;
    }
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    const QColor frame = option.palette.color(group, QPalette::Highlight);
    constexpr int Width = 2;
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(QRect(r.left(), r.top(), r.width(), Width), frame);
    painter->fillRect(QRect(r.left(), r.bottom() - Width + 1, r.width(), Width), frame);
    if (leftEdge)
        painter->fillRect(QRect(r.left(), r.top(), Width, r.height()), frame);
    if (rightEdge)
        painter->fillRect(QRect(r.right() - Width + 1, r.top(), Width, r.height()), frame);
    painter->restore();
}

} // namespace rt
