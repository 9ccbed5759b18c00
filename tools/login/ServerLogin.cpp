#include "ServerLogin.h"

#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <optional>

#include <termios.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace admin {

namespace {

// The terminal's echo is off while it lives.
class NoEcho {
public:
    NoEcho()
    {
        if (tcgetattr(STDIN_FILENO, &saved_) != 0)
            return;
        termios quiet = saved_;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        active_ = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
    }
    ~NoEcho()
    {
        if (active_)
            tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

std::optional<QString> askOnTerminal(const QString& server, const QString& refusal)
{
    QTextStream err(stderr);
    if (!refusal.isEmpty())
        err << refusal << u'\n';
    err << u"Пароль для подключения к серверу %1: "_s.arg(server);
    err.flush();
    char line[1024];
    bool read = false;
    {
        const NoEcho quiet;
        read = std::fgets(line, sizeof line, stdin) != nullptr;
    }
    if (!read)
        return std::nullopt;
    std::size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        --length;
    const QString password = QString::fromLocal8Bit(line, qsizetype(length));
    // The line goes as soon as it is read.
    std::memset(line, 0, sizeof line);
    if (password.isEmpty())
        return std::nullopt;
    return password;
}

[[noreturn]] std::optional<QString> refuseWithoutTerminal(const QString& server, const QString& refusal)
{
    const QString why = refusal.isEmpty() ? u"Сервер требует пароль."_s : refusal;
    throw rt::DbError(u"Нет подключения к серверу базы данных %1. %2 talven-admin спрашивает пароль только "
                      u"на терминале, а его стандартный ввод — не терминал: запишите пароль в файл "
                      u"~/.pgpass (или в файл, названный переменной PGPASSFILE)."_s.arg(server, why));
}

} // namespace

rt::Connection::ServerOptions serverLogin()
{
    if (isatty(STDIN_FILENO))
        return {askOnTerminal};
    return {refuseWithoutTerminal};
}

} // namespace admin
