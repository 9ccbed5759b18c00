#include "ui/common/Command.h"

#include "data/DBModUnit.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/ui/ErrorDisplay.h"
#include "ui/common/Conflicts.h"

#include <QApplication>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace ui {

bool runCommand(QWidget* window, const std::function<void()>& body) noexcept
{
    installSharingAnswers();
    bool completed = false;
    rt::guarded(
        [&] {
            try {
                body();
                completed = true;
            } catch (const LimitError& e) {
                rt::Dialogs::message(window, u"Внимание"_s, e.message(), rt::MsgIcon::Warning,
                                     rt::MsgButton::Ok);
            }
        },
        window);
    return completed;
}

void queueCommand(QWidget* window, std::function<void()> body)
{
    // The window is the call's context: the call is dropped when it is destroyed.
    QMetaObject::invokeMethod(
        window,
        [window, body = std::move(body)] {
            const QWidget* modal = QApplication::activeModalWidget();
            if (modal && !modal->isAncestorOf(window))
                return;
            runCommand(window, body);
        },
        Qt::QueuedConnection);
}

} // namespace ui
