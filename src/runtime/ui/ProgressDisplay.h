#pragma once

// Long work on the one GUI thread: the wait cursor at once, and past half a
// second a small window over the parent with the count done (and of how
// many, when known), repainted a few times a second so the user sees the
// program working. It asks nothing and has no cancel button: the work goes
// on as it would without it. Gone with the object.

#include "runtime/core/Progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace rt {

// The wait cursor for the life of the object.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

class ProgressDisplay final : public Progress {
public:
    // text: what is being done ("Экспорт списка организаций"); unit: what is
    // counted, in the form that follows a number ("строк").
    ProgressDisplay(QWidget* parent, QString text, QString unit = QStringLiteral("строк"));
    ~ProgressDisplay() override;
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    void advance(qint64 done, qint64 total) override;

    // The window, once shown (for tests).
    QProgressDialog* window() const;
    // How long work runs before the window shows (500 ms; tests set 0).
    static void setDelayMs(int ms);

private:
    void show(qint64 total);
    void update(qint64 done, qint64 total);

    BusyCursor cursor_;
    QPointer<QWidget> parent_;
    QString text_;
    QString unit_;
    QElapsedTimer clock_;
    qint64 lastPaint_ = 0;
    int calls_ = 0;
    QPointer<QProgressDialog> dialog_;
};

} // namespace rt
