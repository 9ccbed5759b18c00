#include "app/startup/ServerPassword.h"

#include "runtime/ui/Dialogs.h"

using namespace Qt::Literals::StringLiterals;

namespace app {

std::optional<QString> askServerPassword(const QString& server, const QString& refusal)
{
    QString text = u"Сервер базы данных %1 просит пароль."_s.arg(server);
    if (!refusal.isEmpty())
        text = refusal + u"\n\n"_s + u"Введите пароль ещё раз для сервера %1."_s.arg(server);
    return rt::Dialogs::maskedInput(nullptr, u"Пароль для подключения к серверу"_s, text, u"Пароль:"_s,
                                    ServerPasswordHelpContext);
}

} // namespace app
