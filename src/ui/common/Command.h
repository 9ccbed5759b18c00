#pragma once

#include <QObject>
#include <QWidget>

#include <functional>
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
namespace ui {

// Runs body under the guard, with window as the parent of any message shown.
// Returns true when the body ran to completion.
bool runCommand(QWidget* window, const std::function<void()>& body) noexcept;

// Connects sender's signal to handler, guarded; window is the connection's
// context (the connection ends with it) and the parent of any message shown.
template <typename Sender, typename Signal, typename Window, typename Handler>
QMetaObject::Connection connectCommand(Sender* sender, Signal signal, Window* window, Handler handler)
{
    static_assert(std::is_base_of_v<QWidget, Window>, "a command's window is a widget");
    return QObject::connect(sender, signal, window, [window, handler](const auto&... args) {
        runCommand(window, [&] {
            if constexpr (std::is_member_function_pointer_v<Handler>) {
                if constexpr (std::is_invocable_v<Handler, Window*, decltype(args)...>)
                    (window->*handler)(args...);
                else
                    (window->*handler)();
            } else {
                if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>)
                    handler(args...);
                else
                    handler();
            }
        });
    });
}

} // namespace ui
