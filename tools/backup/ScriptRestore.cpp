#include "ScriptRestore.h"
#include "ScriptStatements.h"

#include "data/ChangeLog.h"
#include "runtime/dump/SqlDumpWriter.h"
#include "runtime/sqlite/EngineErrors.h"

#include <QHash>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace admin {

namespace {

const QString Incomplete = u"файл неполон, восстанавливать его нельзя"_s;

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

QString refusal(const rt::Connection::ScriptStatementKind& kind)
{
    if (kind.transaction)
        return u"сценарий не должен управлять транзакциями"_s;
    return u"в сценарии резервной копии допустимы только команды DELETE FROM и INSERT INTO"_s;
}

// The script ends with a complete statement and the line end after it.
void checkEnd(const QByteArray& utf8)
{
    const qsizetype nul = utf8.indexOf('\0');
    if (nul >= 0)
        throw ScriptProblem{int(utf8.left(nul).count('\n')) + 1, u"в файле нулевой байт"_s};
    qsizetype last = utf8.size() - 1;
    while (last >= 0 && (utf8[last] == ' ' || utf8[last] == '\t' || utf8[last] == '\r' || utf8[last] == '\n'))
        --last;
    const int lastLine = int(utf8.count('\n')) + (utf8.endsWith('\n') ? 0 : 1);
    if (last < 0)
        throw ScriptProblem{0, u"файл пуст"_s};
    if (utf8[last] != ';' || !rt::Connection::isCompleteScript(utf8))
        throw ScriptProblem{lastLine, u"файл обрывается посреди команды: "_s + Incomplete};
    if (utf8.indexOf('\n', last) < 0)
        throw ScriptProblem{lastLine, u"у последней строки нет конца строки: "_s + Incomplete};
}

} // namespace

std::vector<TableRows> ScriptRestore::run(bool execute, const Progress& progress)
{
    checkEnd(utf8_);

    std::vector<TableRows> tables;
    QHash<QString, size_t> indexOf; // lower-case name -> entry of tables
    for (const QString& name : rt::SqlDumpWriter::tableNames(db_)) {
        indexOf.insert(name.toLower(), tables.size());
        tables.push_back({name, 0});
    }
    std::vector<bool> hasBlock(tables.size(), false);

    // The script is NUL-terminated (checked above), so the engine reads each
    // statement in place up to its end and copies nothing.
    const char* const begin = utf8_.constData();
    const char* const end = begin + utf8_.size();
    const char* p = begin;
    LineCounter lines(begin);
    qlonglong statements = 0;
    size_t block = tables.size(); // the table whose block the script is in
    while (true) {
        const char* start = skipSpaceAndComments(p, end);
        if (start == end)
            break;
        const int startLine = lines.lineOf(start);
        const rt::Connection::ScriptStatement compiled = db_.compileScriptStatement(start);
        const rt::Connection::ScriptStatementKind& kind = compiled.kind;
        if (!compiled.error.isEmpty()) {
            if (kind.transaction || kind.refused)
                throw ScriptProblem{startLine, refusal(kind)};
            const int offset = compiled.errorOffset;
            throw ScriptProblem{offset >= 0 ? lines.lineOf(start + offset) : startLine, compiled.error};
        }
        if (compiled.empty)
            break;
        const char* tail = start + compiled.length;

        if (kind.writes != 1)
            throw ScriptProblem{startLine, refusal(kind)};
        const auto found = indexOf.constFind(kind.table.toLower());
        if (found == indexOf.cend())
            throw ScriptProblem{startLine, u"таблицы %1 нет среди таблиц резервной копии"_s.arg(kind.table)};
        const size_t t = found.value();
        // The text is checked only now, once the engine has compiled it: it is
        // valid SQL, and its statement ends at tail.
        const std::optional<StatementFault> fault = kind.action == rt::Connection::ScriptStatementKind::Delete
                                                        ? checkDeleteStatement(start, tail)
                                                        : checkInsertStatement(start, tail);
        if (fault)
            throw ScriptProblem{lines.lineOf(start + fault->at), fault->message};
        if (kind.action == rt::Connection::ScriptStatementKind::Delete) {
            if (hasBlock[t])
                throw ScriptProblem{startLine, u"второй блок таблицы %1"_s.arg(kind.table)};
            hasBlock[t] = true;
            block = t;
        } else if (block != t) {
            throw ScriptProblem{startLine,
                                u"строка таблицы %1 вне её блока (после DELETE FROM %1;)"_s.arg(kind.table)};
        }

        if (execute) {
            qlonglong changed = 0;
            try {
                changed = db_.runScriptStatement();
            } catch (const rt::DbError& e) {
                throw ScriptProblem{startLine, rt::explainedEngineError(e.code(), e.message())};
            }
            if (!db_.inTransaction()) {
                rt::Connection::ScriptStatementKind ended;
                ended.transaction = true;
                throw ScriptProblem{startLine, refusal(ended)};
            }
            if (kind.action == rt::Connection::ScriptStatementKind::Insert)
                tables[t].rows += changed;
        } else if (kind.action == rt::Connection::ScriptStatementKind::Insert) {
            ++tables[t].rows;
        }
        ++statements;
        if (progress && (statements & 1023) == 0)
            progress(statements, tail - begin, end - begin);
        p = tail;
    }
    if (progress)
        progress(statements, end - begin, end - begin);

    QStringList missing;
    for (size_t t = 0; t < tables.size(); ++t) {
        // A copy made before the register kept a change log has no block
        // of it: the log stays as it is.
        if (!hasBlock[t] && tables[t].table.compare(data::changeLogTable(), Qt::CaseInsensitive) != 0)
            missing << tables[t].table;
    }
    if (!missing.isEmpty())
        throw ScriptProblem{0, u"нет блока таблиц %1: "_s.arg(missing.join(u", "_s)) + Incomplete};
    return tables;
}

} // namespace admin
