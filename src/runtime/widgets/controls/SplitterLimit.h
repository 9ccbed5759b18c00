#pragma once

#include <QObject>

#include <functional>

class QSplitter;

namespace rt {

// Keeps the user from dragging a splitter so far that one of its widgets gets
// narrower than it needs (a width that may change, asked of minimum()).
// Unlike a minimum size, it never makes the window larger: when the window
// itself is too narrow the widget simply stays as it is (and scrolls), but
// the splitter cannot squeeze it further.
class SplitterLimit : public QObject {
public:
    SplitterLimit(QSplitter* splitter, int protectedIndex, std::function<int()> minimum);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moved();

    QSplitter* splitter_;
    int index_;
    std::function<int()> minimum_;
    int before_ = -1; // the protected widget's width when the handle was grabbed
    bool adjusting_ = false;
};

} // namespace rt
