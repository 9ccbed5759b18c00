#include "runtime/ui/StatusNote.h"

#include <QResizeEvent>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace rt {

StatusNote::StatusNote(QWidget* parent) : QLabel(parent), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &StatusNote::clearNote);
    // The panels beside it keep their widths: the note takes what is left
    // and never widens the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(0);
    setTextFormat(Qt::PlainText);
}

void StatusNote::add(const QString& text, int ms)
{
    note_ = note_.isEmpty() ? text : note_ + u"   •   "_s + text;
    timer_->start(ms);
    showNote();
}

void StatusNote::clearNote()
{
    timer_->stop();
    note_.clear();
    showNote();
}

void StatusNote::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    showNote();
}

void StatusNote::showNote()
{
    const QString shown = fontMetrics().elidedText(note_, Qt::ElideRight, contentsRect().width());
    if (shown != text())
        setText(shown);
    if (accessibleName() != note_) {
        setAccessibleName(note_);
        setToolTip(note_);
        Q_EMIT noteChanged(note_);
    }
}

} // namespace rt
