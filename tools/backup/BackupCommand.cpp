#include "Commands.h"

#include "runtime/core/Error.h"
#include "runtime/dump/SqlDumpWriter.h"
#include "runtime/sqlite/Sqlite.h"
#include "runtime/text/Cp1251.h"

#include <QFile>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <climits>

using namespace Qt::Literals::StringLiterals;

namespace admin {

namespace {

int usage(const QString& line)
{
    QTextStream(stderr) << u"usage: talven-admin "_s << line << u'\n';
    return 2;
}

void openExisting(rt::Connection& db, const QString& path)
{
    try {
        db.open(path, rt::Connection::Options{});
    } catch (const rt::DbError& e) {
        throw rt::DbError(u"%1: %2"_s.arg(path, e.message()), e.code());
    }
}

// Skips blanks and comments; returns where the next statement starts.
const char* skipSpaceAndComments(const char* p, const char* end)
{
    while (p < end) {
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\f' || *p == '\v') {
            ++p;
        } else if (end - p >= 2 && p[0] == '-' && p[1] == '-') {
            p = std::find(p, end, '\n');
        } else if (end - p >= 2 && p[0] == '/' && p[1] == '*') {
            const char* close = std::search(p + 2, end, "*/", "*/" + 2);
            p = close == end ? end : close + 2;
        } else {
            break;
        }
    }
    return p;
}

bool controlsTransaction(const char* p, const char* end)
{
    const char* wordEnd = p;
    while (wordEnd < end && ((*wordEnd >= 'A' && *wordEnd <= 'Z') || (*wordEnd >= 'a' && *wordEnd <= 'z')))
        ++wordEnd;
    const QByteArray word = QByteArray(p, wordEnd - p).toUpper();
    return word == "BEGIN" || word == "COMMIT" || word == "END" || word == "ROLLBACK";
}

// Counts lines as the script goes: the line of any later offset.
class LineCounter {
public:
    explicit LineCounter(const char* start) : at_(start) {}
    int lineOf(const char* p)
    {
        line_ += int(std::count(at_, p, '\n'));
        at_ = p;
        return line_;
    }

private:
    const char* at_;
    int line_ = 1;
};

struct ScriptError {
    int line;
    QString message;
};

// Runs every statement of the script inside the caller's transaction; the
// engine's own parser splits it, so ';' and line breaks inside quotes are data.
void runScript(rt::Connection& db, const QByteArray& utf8)
{
    const char* p = utf8.constData();
    const char* end = p + utf8.size();
    LineCounter lines(p);
    while (true) {
        const char* start = skipSpaceAndComments(p, end);
        if (start == end)
            return;
        const int startLine = lines.lineOf(start);
        if (controlsTransaction(start, end))
            throw ScriptError{startLine, u"сценарий не должен управлять транзакциями"_s};
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db.handle(), start, int(std::min<qsizetype>(end - start, INT_MAX)), &stmt,
                               &tail) != SQLITE_OK) {
            const int offset = sqlite3_error_offset(db.handle());
            const int line = offset >= 0 ? lines.lineOf(start + offset) : startLine;
            throw ScriptError{line, db.lastError()};
        }
        if (!stmt)
            return;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw ScriptError{startLine, db.lastError()};
        if (sqlite3_get_autocommit(db.handle()))
            throw ScriptError{startLine, u"сценарий не должен управлять транзакциями"_s};
        p = tail;
    }
}

} // namespace

int backup(const QStringList& args)
{
    if (args.size() != 2)
        return usage(u"backup DB FILE"_s);
    try {
        rt::Connection db;
        openExisting(db, args[0]);
        rt::SqlDumpWriter().write(db, args[1]);
        return 0;
    } catch (const rt::Error& e) {
        QTextStream(stderr) << e.message() << u'\n';
        return 1;
    }
}

int restore(const QStringList& args)
{
    if (args.size() != 2)
        return usage(u"restore FILE DB"_s);
    const QString& script = args[0];
    try {
        QFile file(script);
        if (!file.open(QIODevice::ReadOnly))
            throw rt::IoError(u"Не удается прочитать файл %1: %2"_s.arg(script, file.errorString()));
        const QByteArray utf8 = rt::cp1251::decodeToUtf8(file.readAll());
        if (file.error() != QFileDevice::NoError)
            throw rt::IoError(u"Не удается прочитать файл %1: %2"_s.arg(script, file.errorString()));

        rt::Connection db;
        openExisting(db, args[1]);
        rt::Transaction transaction(db);
        try {
            runScript(db, utf8);
        } catch (const ScriptError& e) {
            // The transaction rolls back as it goes out of scope.
            QTextStream(stderr) << u"%1, строка %2: %3"_s.arg(script).arg(e.line).arg(e.message) << u'\n';
            return 1;
        }
        transaction.commit();
        return 0;
    } catch (const rt::Error& e) {
        QTextStream(stderr) << e.message() << u'\n';
        return 1;
    }
}

} // namespace admin
