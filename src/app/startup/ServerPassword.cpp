#include "app/startup/ServerPassword.h"

#include "runtime/ui/Dialogs.h"

using namespace Qt::Literals::StringLiterals;

namespace app {

std::optional<QString> askServerPassword(const QString& server, const QString& refusal)
{
    // The server on a line of its own: a URI is not broken where it has no blanks.
    const QString asks =
        refusal.isEmpty() ? u"Сервер базы данных просит пароль."_s : refusal + u" Введите пароль ещё раз."_s;
    const QString text = asks + u"\n\n"_s + u"Сервер: %1"_s.arg(server);
    return rt::Dialogs::maskedInput(nullptr, u"Пароль для подключения к серверу"_s, text, u"Пароль:"_s,
                                    ServerPasswordHelpContext);
}

} // namespace app
