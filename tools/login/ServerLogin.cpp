#include "ServerLogin.h"

#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>

#include <termios.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace admin {

namespace {

// The terminal's settings before the echo went off, for the signal handler.
termios savedTerminal{};

// Ctrl+C (or a kill) while the password is asked must not leave the user's
// terminal without echo: the settings are put back before the signal does
// what it would have done.
void restoreTerminalAndDie(int signal)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    raise(signal);
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The terminal's echo is off while it lives.
class NoEcho {
public:
    NoEcho()
    {
        if (tcgetattr(STDIN_FILENO, &saved_) != 0)
            return;
        savedTerminal = saved_;
        struct sigaction restoring {};
        restoring.sa_handler = restoreTerminalAndDie;
        sigemptyset(&restoring.sa_mask);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            sigaction(kEndingSignals[i], &restoring, &previous_[i]);
        handling_ = true;
        termios quiet = saved_;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        active_ = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
    }
    ~NoEcho()
    {
        if (active_)
            tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
        for (std::size_t i = 0; handling_ && i < std::size(kEndingSignals); ++i)
            sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
    termios saved_{};
    struct sigaction previous_[std::size(kEndingSignals)]{};
    bool handling_ = false;
    bool active_ = false;
};

std::optional<QString> askOnTerminal(const QString& server, const QString& refusal)
{
    QTextStream err(stderr);
    if (!refusal.isEmpty())
        err << refusal << u'\n';
    char line[1024];
    bool read = false;
    {
        // The echo is off before the question shows, so nothing typed as
        // soon as it shows is echoed.
        const NoEcho quiet;
        err << u"Пароль для подключения к серверу %1: "_s.arg(server);
        err.flush();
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
