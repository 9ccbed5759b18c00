#include "runtime/widgets/controls/TextInput.h"

#include "runtime/ui/Dialogs.h"
#include "runtime/ui/ErrorDisplay.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QValidator>

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace rt {

namespace {

bool breaksLine(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x85: // next line
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator:
        return true;
    default:
        return false;
    }
}

// Keeps the text of a one-line edit one line, whichever way it got there.
class OneLineValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
    {
        input = cleanText(input, TextLines::One, &pos);
        return Acceptable;
    }
};

} // namespace

QString cleanText(const QString& text, TextLines lines, int* pos)
{
    QString out;
    out.reserve(text.size());
    const qsizetype at = pos ? *pos : -1;
    qsizetype moved = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == at)
            moved = out.size();
        const QChar c = text.at(i);
        if (c.isNull())
            continue;
        if (lines == TextLines::Several) {
            out.append(c);
            continue;
        }
        // CR LF is one line break: its LF gives the space.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        if (breaksLine(c))
            out.append(u' ');
        else if (c.category() != QChar::Other_Control)
            out.append(c);
    }
    if (pos)
        *pos = int(moved < 0 ? out.size() : moved);
    return out;
}

void tellTextCut(QWidget* control, int limit)
{
    QString name = control->accessibleName();
    if (name.isEmpty())
        if (auto* combo = qobject_cast<QComboBox*>(control->parentWidget()))
            name = combo->accessibleName();
    const QString field = name.isEmpty() ? u"в поле"_s : u"в поле «%1»"_s.arg(name);
    Dialogs::message(
        control, u"Внимание"_s,
        u"Текст вставлен не полностью: %1 помещается не больше %2 знаков."_s.arg(field).arg(limit),
        MsgIcon::Warning, MsgButton::Ok);
}

LineInput::LineInput(QLineEdit* edit) : QObject(edit), edit_(edit)
{
    edit->setValidator(new OneLineValidator(this));
    edit->installEventFilter(this);
    setLimit(0);
}

LineInput* LineInput::of(const QLineEdit* edit)
{
    return edit ? edit->findChild<LineInput*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void LineInput::setLimit(int limit)
{
    limit_ = std::max(0, limit);
    setMaxLength(limit_ > 0 ? limit_ : std::numeric_limits<int>::max());
}

void LineInput::allowLength(qsizetype length)
{
    if (limit_ > 0)
        setMaxLength(int(std::max<qsizetype>(limit_, length)));
}

// Changing Qt's own limit sets the text again, which moves the cursor to its
// end: the cursor stays where it was.
void LineInput::setMaxLength(int length)
{
    if (edit_->maxLength() == length)
        return;
    const int cursor = edit_->cursorPosition();
    edit_->setMaxLength(length);
    edit_->setCursorPosition(std::min(cursor, int(edit_->text().size())));
}

void LineInput::insert(const QString& text)
{
    QString t = cleanText(text, TextLines::One);
    const qsizetype kept = edit_->text().size() - edit_->selectedText().size();
    const qsizetype room = std::max<qsizetype>(0, edit_->maxLength() - kept);
    const bool cut = t.size() > room;
    if (cut) {
        qsizetype n = room;
        if (n > 0 && t.at(n - 1).isHighSurrogate())
            --n; // a character is kept whole or not at all
        t.truncate(n);
    }
    edit_->insert(t);
    if (cut)
        tellTextCut(edit_, edit_->maxLength());
}

void LineInput::paste(bool selection)
{
    if (edit_->isReadOnly())
        return;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    insert(clipboard->text(selection ? QClipboard::Selection : QClipboard::Clipboard));
}

bool LineInput::contextMenu(QEvent* event)
{
    QMenu* menu = edit_->createStandardContextMenu();
    if (!menu)
        return false;
    // The menu's paste goes the way of every paste.
    const QString pasteKey = u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions()) {
        if (action->objectName() != u"edit-paste"_s && !action->text().endsWith(pasteKey))
            continue;
        QObject::disconnect(action, &QAction::triggered, edit_, nullptr);
        connect(action, &QAction::triggered, this, [this] { guarded([this] { paste(false); }, edit_); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
}

bool LineInput::drop(QEvent* event)
{
    auto* e = static_cast<QDropEvent*>(event);
    // A move within the edit itself adds nothing: the edit handles it.
    if (edit_->isReadOnly() || !e->mimeData()->hasText() || e->source() == edit_)
        return false;
    QDragLeaveEvent leave; // ends the edit's own drag feedback
    QCoreApplication::sendEvent(edit_, &leave);
    edit_->deselect();
    edit_->setCursorPosition(edit_->cursorPositionAt(e->position().toPoint()));
    insert(e->mimeData()->text());
    e->acceptProposedAction();
    return true;
}

bool LineInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edit_)
        return false;
    bool handled = false;
    guarded(
        [&] {
            switch (event->type()) {
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) && !edit_->isReadOnly()) {
                    handled = true;
                    paste(false);
                }
                break;
            case QEvent::ContextMenu:
                handled = contextMenu(event);
                break;
            case QEvent::Drop:
                handled = drop(event);
                break;
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton && !edit_->isReadOnly() &&
                    QGuiApplication::clipboard()->supportsSelection()) {
                    handled = true;
                    edit_->deselect();
                    paste(true);
                }
                break;
            default:
                break;
            }
        },
        edit_);
    return handled;
}

} // namespace rt
