#pragma once

#include <QString>

#include <optional>

// The password box of a start on a database server (talven.ini [DATABASE]
// server=) whose password libpq's own password file or service file does not
// give. The password is typed for this start only: it is written nowhere.
namespace app {

// The box's help context: the topic on working with a register on a server.
inline constexpr int ServerPasswordHelpContext = 1210;

// Asks for the password of the server (named without its password); refusal
// is the server's reason when it refused the password typed last. Nothing on
// Отмена.
std::optional<QString> askServerPassword(const QString& server, const QString& refusal);

} // namespace app
