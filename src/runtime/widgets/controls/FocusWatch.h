#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace rt {

// Reports the focus entering and leaving a container (a group box of
// unbound controls): entered() when the focus moves from outside onto the
// container or any widget inside it, exited() when it moves from inside to a
// widget outside. Moves within the container report nothing.
class FocusWatch : public QObject {
    Q_OBJECT
public:
    explicit FocusWatch(QWidget* container);
    bool contains(const QWidget* w) const;

Q_SIGNALS:
    void entered();
    void exited();

private:
    void focusMoved(QWidget* old, QWidget* now);
    QPointer<QWidget> container_;
    bool inside_ = false;
};

} // namespace rt
