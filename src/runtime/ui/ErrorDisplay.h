#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace rt {

// The general error display: a modal message box with the error's own text
// (a full stop added when it lacks one), the application title as caption and
// the error icon. The command that raised it stops; the program goes on.
void showError(const QString& text, QWidget* parent = nullptr);
// Shows the error held by an exception_ptr (rt::Error, std::exception, other).
void showException(std::exception_ptr error, QWidget* parent = nullptr);

// The text the display shows for an error (an engine error explained in
// Russian), without the full stop.
QString errorText(const std::exception_ptr& error);
// The text with a full stop added when it does not end a sentence yet.
QString withFullStop(const QString& text);

// Errors the user can settle and then try again: another program changed or
// deleted a row first, or held the database locked past the wait. The
// windows' layer installs the settler that asks the user; it answers
// NotMine for every other error.
enum class Settled { NotMine, RunAgain, Stop };
using ErrorSettler = std::function<Settled(const std::exception_ptr& error, QWidget* parent)>;
void setErrorSettler(ErrorSettler settler);
// Lets the settler answer the error, or shows it through the general error
// display. True when the body that raised it is to run again.
bool settleOrShow(const std::exception_ptr& error, QWidget* parent) noexcept;

// Runs a handler body and shows any error it raises through the general error
// display, so no exception ever crosses Qt's signal/slot or event code. Every
// slot and event handler of the program wraps its body in guarded(). An
// error the user settles (settleOrShow) runs the body again.
// Returns true when the body ran to completion.
template <typename F> bool guarded(F&& body, QWidget* parent = nullptr) noexcept
{
    for (;;) {
        try {
            body();
            return true;
        } catch (...) {
            if (!settleOrShow(std::current_exception(), parent))
                return false;
        }
    }
}

} // namespace rt
