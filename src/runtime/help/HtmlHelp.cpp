#include "runtime/help/HtmlHelp.h"

#include "runtime/help/HelpWindow.h"
#include "runtime/ui/Dialogs.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

using namespace Qt::Literals::StringLiterals;

namespace rt::help {

namespace {

QPointer<HelpWindow> window;

// The help window is owned by the asking window, so that a modal window that
// asks does not block it.
void ownBy(HelpWindow* w, QWidget* owner)
{
    QWidget* top = owner ? owner->window() : nullptr;
    if (!top || top == w)
        return;
    w->winId();
    top->winId();
    if (w->windowHandle() && top->windowHandle())
        w->windowHandle()->setTransientParent(top->windowHandle());
}

} // namespace

HelpWindow* helpWindow()
{
    return window.data();
}

HelpWindow* htmlHelp(QWidget* owner, const QString& file, HelpCommand command, const QVariant& argument)
{
    if (command == HelpCommand::CloseAll) {
        delete window.data();
        return nullptr;
    }
    QString path = file;
    QString topic;
    if (const qsizetype sep = file.indexOf(u"::"_s); sep >= 0) {
        path = file.left(sep).trimmed();
        topic = file.mid(sep + 2).trimmed();
    }
    const QString canonical = QFileInfo(path).absoluteFilePath();
    const bool reuse = window && QFileInfo(window->file().path()).absoluteFilePath() == canonical;
    if (!reuse) {
        auto fresh = std::make_unique<HelpWindow>();
        if (!fresh->openFile(path)) {
            Dialogs::message(
                owner, Dialogs::applicationTitle(),
                u"Не удаётся открыть файл справки «%1»: файл повреждён или не является файлом справки."_s.arg(
                    QFileInfo(path).fileName()),
                MsgIcon::Warning);
            return nullptr;
        }
        if (window) {
            fresh->setGeometry(window->geometry());
            delete window.data();
        } else if (QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
            // The first window opens in the middle of the asker's screen.
            const QRect area = screen->availableGeometry();
            fresh->resize(fresh->size().boundedTo(area.size()));
            fresh->move(area.center() - QPoint(fresh->width() / 2, fresh->height() / 2));
        }
        window = fresh.release();
    }
    HelpWindow* w = window.data();
    switch (command) {
    case HelpCommand::DisplayTopic:
        w->showTopic(topic);
        break;
    case HelpCommand::DisplayToc:
        w->showContents();
        break;
    case HelpCommand::DisplayIndex:
        w->showIndex(argument.toString());
        break;
    case HelpCommand::HelpContext:
        w->showContext(argument.toUInt());
        break;
    case HelpCommand::CloseAll:
        break;
    }
    w->show();
    ownBy(w, owner);
    if (w->isMinimized())
        w->showNormal();
    w->raise();
    w->activateWindow();
    return w;
}

} // namespace rt::help
