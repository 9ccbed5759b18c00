#include "runtime/widgets/controls/FocusWatch.h"

#include <QApplication>
#include <QWidget>

namespace rt {

FocusWatch::FocusWatch(QWidget* container) : QObject(container), container_(container)
{
    connect(qApp, &QApplication::focusChanged, this, &FocusWatch::focusMoved);
}

bool FocusWatch::contains(const QWidget* w) const
{
    return w && container_ && (w == container_ || container_->isAncestorOf(w));
}

void FocusWatch::focusMoved(QWidget* old, QWidget* now)
{
    Q_UNUSED(old);
    // Losing the focus to no widget (another application became active) is
    // not leaving: the focus comes back to the same widget.
    if (!now)
        return;
    const bool is = contains(now);
    if (is == inside_)
        return;
    inside_ = is;
    if (is)
        Q_EMIT entered();
    else
        Q_EMIT exited();
}

} // namespace rt
