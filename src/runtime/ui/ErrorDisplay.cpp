#include "runtime/ui/ErrorDisplay.h"

#include "runtime/core/Error.h"
#include "runtime/sqlite/EngineErrors.h"
#include "runtime/ui/Dialogs.h"

#include <QGuiApplication>
#include <QtGlobal>

using namespace Qt::Literals::StringLiterals;

namespace rt {

// A text that already ends a sentence ('.', '!', '?', '…') is shown as it
// is, and so is an empty one: "Ошибка!." or a lone "." would read as a fault
// of the display.
QString withFullStop(const QString& text)
{
    if (text.isEmpty() || text.endsWith(u'.') || text.endsWith(u'!') || text.endsWith(u'?') ||
        text.endsWith(u'…'))
        return text;
    return text + u'.';
}

QString errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DbError& e) {
        return explainedEngineError(e.code(), e.message());
    } catch (const Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"Неизвестная ошибка"_s;
    }
}

void showError(const QString& text, QWidget* parent)
{
    Dialogs::message(parent, Dialogs::applicationTitle(), withFullStop(text), MsgIcon::Error, MsgButton::Ok);
}

namespace {

ErrorSettler& settlerStore()
{
    static ErrorSettler settler;
    return settler;
}

} // namespace

void setErrorSettler(ErrorSettler settler)
{
    settlerStore() = std::move(settler);
}

bool settleOrShow(const std::exception_ptr& error, QWidget* parent) noexcept
{
    if (const ErrorSettler& settle = settlerStore()) {
        try {
            switch (settle(error, parent)) {
            case Settled::RunAgain:
                return true;
            case Settled::Stop:
                return false;
            case Settled::NotMine:
                break;
            }
        } catch (...) {
            // Settling failed (the row could not take the stored values, an
            // unanswered test script): that error is the one shown.
            showException(std::current_exception(), parent);
            return false;
        }
    }
    showException(error, parent);
    return false;
}

void showException(std::exception_ptr error, QWidget* parent)
{
    if (!error)
        return;
    QString text;
    try {
        text = errorText(error);
        showError(text, parent);
    } catch (const Error& e) {
        // The display itself failed (an unanswered test script, say): the error
        // must still not cross Qt code, so it goes to the log instead.
        qCritical("Error display failed (%s) while showing: %s", qUtf8Printable(e.message()),
                  qUtf8Printable(text));
    } catch (const std::exception& e) {
        qCritical("Error display failed (%s) while showing: %s", e.what(), qUtf8Printable(text));
    } catch (...) {
        qCritical("Error display failed while showing: %s", qUtf8Printable(text));
    }
}

} // namespace rt
