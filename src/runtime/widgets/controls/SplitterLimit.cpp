#include "runtime/widgets/controls/SplitterLimit.h"

#include <QEvent>
#include <QSplitter>

#include <algorithm>

namespace rt {

SplitterLimit::SplitterLimit(QSplitter* splitter, int protectedIndex, std::function<int()> minimum)
    : QObject(splitter), splitter_(splitter), index_(protectedIndex), minimum_(std::move(minimum))
{
    // The width before a move: taken when the user grabs a handle (the window
    // may have been resized since the last move).
    for (int i = 1; i < splitter_->count(); ++i)
        splitter_->handle(i)->installEventFilter(this);
    connect(splitter_, &QSplitter::splitterMoved, this, [this] { moved(); });
}

bool SplitterLimit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && index_ < splitter_->count())
        before_ = splitter_->sizes().at(index_);
    else if (event->type() == QEvent::MouseButtonRelease)
        before_ = -1;
    return QObject::eventFilter(watched, event);
}

void SplitterLimit::moved()
{
    if (adjusting_ || index_ >= splitter_->count())
        return;
    QList<int> sizes = splitter_->sizes();
    const int now = sizes.at(index_);
    const int before = before_ < 0 ? now : before_;
    // Never narrower than needed, nor (when the window is already too narrow
    // for that) narrower than before the move.
    const int floor = std::min(minimum_(), before);
    if (now < floor) {
        // Give the protected widget back what it lost, from its neighbours.
        int missing = floor - now;
        sizes[index_] = floor;
        for (int i = 0; i < sizes.size() && missing > 0; ++i) {
            if (i == index_)
                continue;
            const int room = std::max(0, sizes.at(i) - splitter_->widget(i)->minimumWidth());
            const int take = std::min(room, missing);
            sizes[i] -= take;
            missing -= take;
        }
        sizes[index_] -= missing;
        adjusting_ = true;
        splitter_->setSizes(sizes);
        adjusting_ = false;
    }
}

} // namespace rt
