#include "runtime/sqlite/EngineErrors.h"

#include <QRegularExpression>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace rt {

namespace {

struct Explanation {
    int code;
    const char16_t* text;
    // The engine's text adds what the explanation cannot say (which
    // constraint, on which column), so it stays under it.
    bool keepsEngineText = false;
};

// The one table of engine codes and their explanations.
constexpr Explanation Explanations[] = {
    {SQLITE_BUSY, u"База данных занята другой программой: повторите команду, когда та её освободит."},
    {SQLITE_LOCKED, u"База данных занята другой программой: повторите команду, когда та её освободит."},
    {SQLITE_READONLY, u"Файл базы данных доступен только для чтения: изменения сохранить нельзя."},
    {SQLITE_PERM, u"Нет прав на доступ к файлу базы данных."},
    {SQLITE_FULL, u"На диске не хватает места: изменения не сохранены."},
    {SQLITE_IOERR, u"Ошибка чтения или записи файла базы данных на диске."},
    {SQLITE_CORRUPT, u"Файл базы данных повреждён: восстановите его из резервной копии."},
    {SQLITE_NOTADB, u"Файл не является базой данных или повреждён."},
    {SQLITE_CANTOPEN, u"Файл базы данных не удаётся открыть."},
    {SQLITE_NOMEM, u"Не хватает памяти."},
    {SQLITE_TOOBIG, u"Значение слишком велико для базы данных."},
    {SQLITE_CONSTRAINT, u"Запись нарушает ограничение, заданное в базе данных.", true},
};

const Explanation* explanationOf(int code)
{
    const int primary = code & 0xFF;
    for (const Explanation& e : Explanations) {
        if (e.code == primary)
            return &e;
    }
    return nullptr;
}

// The engine writes English; a text with Cyrillic letters is the program's
// own, which says what happened in its own words.
bool isProgramText(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    }
    return false;
}

// A reason libpq or the server gives for a failed connection, matched in its
// text (libpq offers no code for it), and its Russian. %1, %2... stand for the
// pattern's captures: the names of the host, user and database in the text.
struct ConnectionReason {
    const char16_t* pattern;
    const char16_t* text;
    bool passwordRefused = false;
};

// The one table of connection failures and their Russian. The server's own
// Russian (with lc_messages in Russian) is recognised where the program must
// tell a refused password; the rest of a Russian text is kept as it is.
constexpr ConnectionReason ConnectionReasons[] = {
    {u"password authentication failed for user \"([^\"]*)\"", u"Сервер не принял пароль пользователя «%1».",
     true},
    {u"пользователь \"([^\"]*)\" не прошёл проверку подлинности \\(по паролю\\)",
     u"Сервер не принял пароль пользователя «%1».", true},
    {u"no password supplied", u"Сервер требует пароль, а он не задан."},
    {u"could not translate host name \"([^\"]*)\" to address",
     u"Компьютер «%1» не найден в сети: проверьте имя сервера."},
    {u"Connection refused",
     u"Сервер не принимает подключений по этому адресу и порту: он не запущен или не принимает "
     u"подключения по сети."},
    {u"on socket \"([^\"]*)\" failed: No such file or directory",
     u"На этом компьютере сервер не запущен: нет его гнезда «%1»."},
    {u"timeout expired|Connection timed out",
     u"Сервер не ответил за отведённое время: проверьте адрес сервера и связь с ним."},
    {u"No route to host|Network is unreachable", u"Сервер недоступен по сети: к нему нет пути."},
    {u"database \"([^\"]*)\" does not exist", u"На сервере нет базы данных «%1»."},
    {u"role \"([^\"]*)\" does not exist", u"На сервере нет пользователя «%1»."},
    {u"no pg_hba.conf entry for host \"([^\"]*)\", user \"([^\"]*)\", database \"([^\"]*)\"",
     u"Сервер не разрешает пользователю «%2» подключаться к базе данных «%3» с компьютера %1 "
     u"(в pg_hba.conf нет такой записи)."},
    {u"pg_hba.conf rejects connection for host \"([^\"]*)\", user \"([^\"]*)\", database \"([^\"]*)\"",
     u"Сервер запрещает пользователю «%2» подключаться к базе данных «%3» с компьютера %1 "
     u"(так задано в pg_hba.conf)."},
    {u"server does not support SSL, but SSL was required",
     u"Подключение требует шифрования (SSL), а сервер его не поддерживает."},
    {u"sorry, too many clients already|remaining connection slots are reserved",
     u"К серверу подключено наибольшее допустимое число программ: повторите попытку позже."},
    {u"the database system is shutting down", u"Сервер базы данных останавливается."},
    {u"the database system is starting up",
     u"Сервер базы данных запускается: повторите попытку через минуту."},
    {u"server closed the connection unexpectedly", u"Сервер неожиданно закрыл соединение."},
};

// libpq's text without what it says before the reason: "connection to server
// at "host" (address), port N failed: " and the server's "FATAL:  "; the
// lines of a hint joined.
QString bareReason(const QString& text)
{
    // libpq in Russian (a desktop in Russian) says the same in its own words.
    static const QRegularExpression lead(
        uR"(^(?:connection to server (?:at|on socket) .*? failed: |подключиться к серверу .*? не удалось: ))"_s);
    static const QRegularExpression severity(uR"(^(?:FATAL|ERROR|ВАЖНО|ОШИБКА):\s+)"_s);
    QStringList lines;
    for (QString line : text.split(u'\n', Qt::SkipEmptyParts)) {
        line = line.trimmed().remove(lead).remove(severity);
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(u' ');
}

// The Russian of a reason with the names it captured put in place of %1, %2...
QString filledIn(const QString& text, const QRegularExpressionMatch& match)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1].isDigit()) {
            out += match.captured(text[i + 1].digitValue());
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

ConnectionFailure explainedConnectionFailure(const QString& libpqText)
{
    for (const ConnectionReason& r : ConnectionReasons) {
        const QRegularExpression pattern(QString::fromUtf16(r.pattern));
        const QRegularExpressionMatch m = pattern.match(libpqText);
        if (!m.hasMatch())
            continue;
        return {filledIn(QString::fromUtf16(r.text), m), r.passwordRefused};
    }
    const QString bare = bareReason(libpqText);
    return {bare.isEmpty() ? u"Причина не сообщается."_s : bare, false};
}

QString engineErrorExplanation(int code)
{
    const Explanation* e = explanationOf(code);
    return e ? QString::fromUtf16(e->text) : QString();
}

QString explainedEngineError(int code, const QString& text)
{
    const Explanation* e = explanationOf(code);
    if (!e || isProgramText(text))
        return text;
    const QString explanation = QString::fromUtf16(e->text);
    if (!e->keepsEngineText || text.isEmpty())
        return explanation;
    return explanation + u"\n\n"_s + text;
}

} // namespace rt
