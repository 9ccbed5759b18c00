#pragma once

#include <QObject>
#include <QWidget>

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

// The handler guard of every window and dialog.
//
// A handler body runs inside ui::runCommand: a LimitError (a number the
// register cannot hold) is shown as a warning captioned "Внимание", any other
// error through the general error display. Nothing leaves the handler, so no
// exception crosses Qt's signal/slot or event code.
//
// A window wires a handler in one line:
//     ui::connectCommand(N6, &QAction::triggered, this, &TMainFrm::N6Click);
//     ui::connectCommand(tree, &QTreeWidget::itemExpanded, this, &TMainFrm::tvNavTreeExpanding);
//     ui::connectCommand(combo, &QComboBox::activated, this, [this, combo] { SelectChange(combo); });
// The handler is a member of the window or a callable; it takes either all the
// signal's arguments or none. Event filters and queued calls use runCommand.
//
// A command that opens a modal window (a dialog, a message or input box, a
// file dialog) is wired with connectModalCommand: it runs once the event that
// triggered it has returned. The modal window's event loop then does not run
// inside that event: a menu closes before the window opens, and a press made
// through the accessibility bus (a screen reader, voice control) gets its
// answer at once instead of when the window closes.
namespace ui {

// Runs body under the guard, with window as the parent of any message shown.
// Returns true when the body ran to completion.
bool runCommand(QWidget* window, const std::function<void()>& body) noexcept;

// Runs body under the guard once control is back in the event loop, unless
// window is gone by then or a modal window other than window's own blocks it
// (a second press queued before the first one's window opened).
void queueCommand(QWidget* window, std::function<void()> body);

namespace detail {

template <typename Window, typename Handler, typename... Args>
void callHandler(Window* window, const Handler& handler, const Args&... args)
{
    if constexpr (std::is_member_function_pointer_v<Handler>) {
        if constexpr (std::is_invocable_v<Handler, Window*, const Args&...>)
            (window->*handler)(args...);
        else
            (window->*handler)();
    } else {
        if constexpr (std::is_invocable_v<const Handler&, const Args&...>)
            handler(args...);
        else
            handler();
    }
}

} // namespace detail

// Connects sender's signal to handler, guarded; window is the connection's
// context (the connection ends with it) and the parent of any message shown.
template <typename Sender, typename Signal, typename Window, typename Handler>
QMetaObject::Connection connectCommand(Sender* sender, Signal signal, Window* window, Handler handler)
{
    static_assert(std::is_base_of_v<QWidget, Window>, "a command's window is a widget");
    return QObject::connect(sender, signal, window, [window, handler](const auto&... args) {
        runCommand(window, [&] { detail::callHandler(window, handler, args...); });
    });
}

// As connectCommand, for a command that opens a modal window: the handler
// runs queued (queueCommand), with copies of the signal's arguments.
template <typename Sender, typename Signal, typename Window, typename Handler>
QMetaObject::Connection connectModalCommand(Sender* sender, Signal signal, Window* window, Handler handler)
{
    static_assert(std::is_base_of_v<QWidget, Window>, "a command's window is a widget");
    return QObject::connect(sender, signal, window, [window, handler](const auto&... args) {
        queueCommand(window, [window, handler, copies = std::make_tuple(args...)] {
            std::apply([&](const auto&... a) { detail::callHandler(window, handler, a...); }, copies);
        });
    });
}

} // namespace ui
