#include "runtime/ui/ProgressDisplay.h"

#include "runtime/ui/Dialogs.h"

#include <QApplication>
#include <QLocale>
#include <QProgressDialog>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace rt {

namespace {

int delayMs = 500;
constexpr qint64 kPaintEveryMs = 100;
// The clock is read only every so many calls (callers may call for every row).
constexpr int kCallsPerLook = 256;

} // namespace

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

ProgressDisplay::ProgressDisplay(QWidget* parent, QString text, QString unit)
    : parent_(parent), text_(std::move(text)), unit_(std::move(unit))
{
    clock_.start();
}

ProgressDisplay::~ProgressDisplay()
{
    delete dialog_.data();
}

QProgressDialog* ProgressDisplay::window() const
{
    return dialog_;
}

void ProgressDisplay::setDelayMs(int ms)
{
    delayMs = ms;
}

void ProgressDisplay::advance(qint64 done, qint64 total)
{
    if (++calls_ < kCallsPerLook && delayMs > 0)
        return;
    calls_ = 0;
    const qint64 now = clock_.elapsed();
    if (now < delayMs || (dialog_ && now - lastPaint_ < kPaintEveryMs && delayMs > 0))
        return;
    lastPaint_ = now;
    if (!dialog_)
        show(total);
    update(done, total);
}

void ProgressDisplay::show(qint64 total)
{
    auto* d = new QProgressDialog(parent_);
    d->setWindowTitle(Dialogs::applicationTitle());
    d->setCancelButton(nullptr);
    d->setWindowModality(Qt::WindowModal);
    d->setMinimumDuration(0);
    d->setAutoClose(false);
    d->setAutoReset(false);
    d->setMinimumWidth(360);
    if (total <= 0)
        d->setRange(0, 0); // the count alone, with a moving bar
    d->setAccessibleName(text_);
    d->show();
    dialog_ = d;
}

void ProgressDisplay::update(qint64 done, qint64 total)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    QString count = ru.toString(done);
    if (total > 0) {
        count += u" из "_s + ru.toString(total);
        // The bar counts in thousandths, so any total fits its int range.
        if (dialog_->maximum() != 1000)
            dialog_->setRange(0, 1000);
        dialog_->setValue(int(std::clamp<qint64>(done * 1000 / total, 0, 1000)));
    }
    dialog_->setLabelText(text_ + u"\n"_s + count + u' ' + unit_);
    // Paint it (and the parent under it) now; the user's input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace rt
