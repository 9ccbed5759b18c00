#include "ScriptRestore.h"
#include "ScriptReader.h"
#include "ScriptStatements.h"

#include "data/ChangeLog.h"
#include "data/NameFolds.h"
#include "runtime/dump/SqlDumpWriter.h"
#include "runtime/dump/TableReader.h"
#include "runtime/sqlite/EngineErrors.h"

#include <QHash>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace admin {

namespace {

const QString Incomplete = u"файл неполон, восстанавливать его нельзя"_s;

} // namespace

// Counts lines as the script goes: the line of any later offset.
class LineCounter {
public:
    LineCounter(const char* start, int line) : at_(start), line_(line) {}
    int lineOf(const char* p)
    {
        line_ += int(std::count(at_, p, '\n'));
        at_ = p;
        return line_;
    }

private:
    const char* at_;
    int line_;
};

void RowLines::add(int line)
{
    const qint64 step = qint64(line) - last_;
    if (!steps_.empty() && step >= 0 && step < kFar) {
        steps_.push_back(quint8(step));
    } else {
        steps_.push_back(kFar);
        far_.push_back(line);
    }
    last_ = line;
}

int RowLines::lineOf(qlonglong row) const
{
    int line = 0;
    size_t far = 0;
    for (qlonglong r = 0; r <= row; ++r)
        line = steps_[size_t(r)] == kFar ? far_[far++] : line + steps_[size_t(r)];
    return line;
}

namespace {

QString refusal(const rt::Connection::ScriptStatementKind& kind)
{
    if (kind.transaction)
        return u"сценарий не должен управлять транзакциями"_s;
    return u"в сценарии резервной копии допустимы только команды DELETE FROM и INSERT INTO"_s;
}

} // namespace

// One statement as the loop goes through them: what it does and to which table.
struct ScriptRestore::Step {
    rt::Connection::ScriptStatementKind::Action action = rt::Connection::ScriptStatementKind::None;
    QString table;
    const char* tail = nullptr;
};

// The file engine compiles the statement; its text is checked once it has.
ScriptRestore::Step ScriptRestore::compileForFile(const char* start, LineCounter& lines, int startLine)
{
    const rt::Connection::ScriptStatement compiled = db_.compileScriptStatement(start);
    const rt::Connection::ScriptStatementKind& kind = compiled.kind;
    if (!compiled.error.isEmpty()) {
        if (kind.transaction || kind.refused)
            throw ScriptProblem{startLine, refusal(kind)};
        const int offset = compiled.errorOffset;
        throw ScriptProblem{offset >= 0 ? lines.lineOf(start + offset) : startLine, compiled.error};
    }
    if (compiled.empty)
        return {};
    if (kind.writes != 1)
        throw ScriptProblem{startLine, refusal(kind)};
    const char* tail = start + compiled.length;
    // The text is checked only now, once the engine has compiled it: it is
    // valid SQL, and its statement ends at tail.
    const std::optional<StatementFault> fault = kind.action == rt::Connection::ScriptStatementKind::Delete
                                                    ? checkDeleteStatement(start, tail)
                                                    : checkInsertStatement(start, tail);
    if (fault)
        throw ScriptProblem{lines.lineOf(start + fault->at), fault->message};
    return {kind.action, kind.table, tail};
}

// Whether the statement is an insert of the backup's own form into table, a
// table of the target other than the key book: one row (the engine refuses
// more), a value for each of the table's columns. Its rows are then in values_, ready for runBound(). A real
// number is read as the backup wrote it (the shortest decimal that reads back exactly, correctly rounded).
bool ScriptRestore::readForBinding(const char* start, const char* end, const QString& table)
{
    if (readStatement(start, end, values_) || values_.action != ScriptValues::Insert || !values_.complete ||
        start + values_.length != end || values_.table != table || values_.rows.size() != 1 ||
        table == rt::Connection::keyBookName())
        return false;
    if (!boundInsert_ || boundTable_ != table) {
        rt::Statement columns(db_, u"SELECT * FROM "_s + rt::quotedSqlName(table));
        boundColumns_ = columns.columnCount();
        const QStringList marks(boundColumns_, u"?"_s);
        boundInsert_.emplace(
            db_, u"INSERT INTO %1 VALUES (%2)"_s.arg(rt::quotedSqlName(table), marks.join(u", "_s)));
        boundTable_ = table;
    }
    return int(values_.rows.front().size()) == boundColumns_;
}

// The rows read by readForBinding(), each bound to the table's insert.
qlonglong ScriptRestore::runBound()
{
    rt::Statement& insert = *boundInsert_;
    for (const std::vector<QVariant>& row : values_.rows) {
        insert.reset();
        for (int c = 0; c < int(row.size()); ++c)
            insert.bind(c + 1, row[size_t(c)]);
        insert.exec();
    }
    return qlonglong(values_.rows.size());
}

// A server gets no text of the script: the statement is read here.
ScriptRestore::Step ScriptRestore::readForServer(const char* start, const char* end, LineCounter& lines,
                                                 int startLine)
{
    if (const std::optional<StatementFault> fault = readStatement(start, end, values_))
        throw ScriptProblem{lines.lineOf(start + fault->at), fault->message};
    rt::Connection::ScriptStatementKind kind;
    kind.transaction = values_.action == ScriptValues::Transaction;
    if (values_.action == ScriptValues::Transaction || values_.action == ScriptValues::Other)
        throw ScriptProblem{startLine, refusal(kind)};
    if (!values_.complete)
        throw ScriptProblem{lines.lineOf(end), u"файл обрывается посреди команды: "_s + Incomplete};
    if (start + values_.length != end)
        throw ScriptProblem{lines.lineOf(start + values_.length), refusal(kind)};
    return {values_.action == ScriptValues::Delete ? rt::Connection::ScriptStatementKind::Delete
                                                   : rt::Connection::ScriptStatementKind::Insert,
            values_.table, start + values_.length};
}

// Runs the statement just read on the server: the emptying statement, and
// the rows of the target's own table, bound as parameters and sent a batch
// at a time.
qlonglong ScriptRestore::runOnServer(const Step& step, const QString& table, int line)
{
    const bool keyBook = table == rt::Connection::keyBookName();
    if (step.action == rt::Connection::ScriptStatementKind::Delete) {
        flushRows();
        if (keyBook)
            keys_.clear();
        else
            db_.exec(u"DELETE FROM "_s + rt::quotedSqlName(table));
        return 0;
    }
    if (keyBook) {
        for (const std::vector<QVariant>& row : values_.rows) {
            if (row.size() != 2 || rt::storageClass(row[0]) != rt::StorageClass::Text ||
                rt::storageClass(row[1]) != rt::StorageClass::Integer)
                throw ScriptProblem{0, u"строка таблицы %1 не из имени таблицы и числа"_s.arg(table)};
            keys_.insert(row[0].toString().toLower(), row[1].toLongLong());
        }
        return qlonglong(values_.rows.size());
    }
    if (!rows_ || rowsTable_ != table) {
        flushRows();
        QStringList names;
        {
            rt::Statement columns(db_, u"SELECT * FROM "_s + rt::quotedSqlName(table));
            for (int c = 0; c < columns.columnCount(); ++c)
                names << columns.columnName(c);
        }
        rowsTable_ = table;
        rowLines_.clear();
        try {
            rows_.emplace(db_, table, names);
        } catch (const rt::DbError& e) {
            throw ScriptProblem{line, rt::explainedEngineError(e.code(), e.message())};
        }
    }
    for (const std::vector<QVariant>& row : values_.rows) {
        if (int(row.size()) != rows_->columns())
            throw ScriptProblem{0, u"в таблице %1 столбцов %2, а в строке сценария значений %3"_s.arg(table)
                                       .arg(rows_->columns())
                                       .arg(row.size())};
        rowLines_.add(line);
        try {
            rows_->add(row);
        } catch (const rt::DbError& e) {
            refuseRows(e);
        }
    }
    return qlonglong(values_.rows.size());
}

// Ends the stream of the block at hand: the server has judged its rows.
void ScriptRestore::flushRows()
{
    if (!rows_)
        return;
    try {
        rows_->finish();
    } catch (const rt::DbError& e) {
        refuseRows(e);
    }
    rows_.reset();
    rowLines_.clear();
}

// The server refuses a row of the block: its line, where the server names
// the row, else the lines of the block's rows.
void ScriptRestore::refuseRows(const rt::DbError& e)
{
    QString message = rt::explainedEngineError(e.code(), e.message());
    const qlonglong row = rows_ ? rows_->failedRow() : -1;
    // The stream is over: the connection is free for the rollback.
    rows_.reset();
    if (row >= 0 && row < rowLines_.size())
        throw ScriptProblem{rowLines_.lineOf(row), message};
    const int first = rowLines_.size() ? rowLines_.lineOf(0) : 0;
    const int last = rowLines_.size() ? rowLines_.lineOf(rowLines_.size() - 1) : 0;
    if (last > first)
        message += u" (в одной из строк таблицы %1 со строки %2 по строку %3)"_s.arg(rowsTable_)
                       .arg(first)
                       .arg(last);
    throw ScriptProblem{first, message};
}

// The keys of every table go on above the restored ones: the highest key a
// table had given where the script has it, else its highest row.
void ScriptRestore::continueKeys(const std::vector<TableRows>& tables)
{
    for (const TableRows& t : tables) {
        if (t.table == rt::Connection::keyBookName())
            continue;
        const QStringList key = db_.primaryKey(t.table);
        if (key.size() == 1)
            db_.setHighestKey(t.table, key.first(), keys_.value(t.table.toLower(), 0));
        keys_.remove(t.table.toLower());
    }
    if (!keys_.isEmpty())
        throw ScriptProblem{0, u"в таблице %1 названа таблица %2, которой нет в базе данных"_s.arg(
                                   rt::Connection::keyBookName(), keys_.keys().constFirst())};
}

std::vector<TableRows> ScriptRestore::run(bool execute, const Progress& progress)
{
    const bool server = db_.kind() == rt::Connection::Kind::Server;

    std::vector<TableRows> tables;
    QHash<QString, size_t> indexOf; // lower-case name -> entry of tables
    for (const QString& name : rt::SqlDumpWriter::tableNames(db_)) {
        indexOf.insert(name.toLower(), tables.size());
        tables.push_back({name, 0});
    }
    std::vector<bool> hasBlock(tables.size(), false);

    // A server's triggers fold each name as its row arrives: the kept names
    // are emptied first and then hold every name restored. A file's keep
    // the names unfolded, so they are folded again at the end.
    const bool keptNames = execute && data::hasNameFolds(db_);
    if (keptNames && server)
        db_.exec(u"DELETE FROM "_s + data::nameFoldsTable());

    qlonglong statements = 0;
    size_t block = tables.size(); // the table whose block the script is in
    ScriptReader::Statement piece;
    QString lastTable; // the table of the statement before and its entry
    size_t lastEntry = tables.size();
    while (reader_.next(piece)) {
        // The text is NUL-terminated, so the engine reads the statement in
        // place up to its end.
        const char* const start = piece.begin;
        const char* const end = piece.end;
        const int startLine = piece.line;
        LineCounter lines(start, startLine);
        // Inside a block, the rows of its table may be bound.
        const bool bound =
            !server && execute && block < tables.size() && readForBinding(start, end, tables[block].table);
        const Step step = bound ? Step{rt::Connection::ScriptStatementKind::Insert, tables[block].table, end}
                          : server ? readForServer(start, end, lines, startLine)
                                   : compileForFile(start, lines, startLine);
        if (!step.tail)
            continue; // a lone ";"

        if (step.table != lastTable) {
            const auto found = indexOf.constFind(step.table.toLower());
            if (found == indexOf.cend())
                throw ScriptProblem{startLine,
                                    u"таблицы %1 нет среди таблиц резервной копии"_s.arg(step.table)};
            lastTable = step.table;
            lastEntry = found.value();
        }
        const size_t t = lastEntry;
        if (step.action == rt::Connection::ScriptStatementKind::Delete) {
            if (hasBlock[t])
                throw ScriptProblem{startLine, u"второй блок таблицы %1"_s.arg(step.table)};
            hasBlock[t] = true;
            block = t;
        } else if (block != t) {
            throw ScriptProblem{startLine,
                                u"строка таблицы %1 вне её блока (после DELETE FROM %1;)"_s.arg(step.table)};
        }

        if (execute) {
            qlonglong changed = 0;
            try {
                changed = bound    ? runBound()
                          : server ? runOnServer(step, tables[t].table, startLine)
                                   : db_.runScriptStatement();
            } catch (const ScriptProblem& e) {
                throw ScriptProblem{e.line > 0 ? e.line : startLine, e.message};
            } catch (const rt::DbError& e) {
                throw ScriptProblem{startLine, rt::explainedEngineError(e.code(), e.message())};
            }
            if (!db_.inTransaction()) {
                rt::Connection::ScriptStatementKind ended;
                ended.transaction = true;
                throw ScriptProblem{startLine, refusal(ended)};
            }
            if (step.action == rt::Connection::ScriptStatementKind::Insert)
                tables[t].rows += changed;
        } else if (step.action == rt::Connection::ScriptStatementKind::Insert) {
            tables[t].rows += server ? qlonglong(values_.rows.size()) : 1;
        }
        ++statements;
        if (progress && (statements & 1023) == 0)
            progress(statements, piece.done, reader_.size());
    }
    if (progress)
        progress(statements, reader_.size(), reader_.size());

    QStringList missing;
    for (size_t t = 0; t < tables.size(); ++t) {
        // A copy made before the register kept a change log has no block
        // of it: the log stays as it is.
        // Nor does a copy hold the folded names: they are folded again below.
        if (!hasBlock[t] && tables[t].table.compare(data::changeLogTable(), Qt::CaseInsensitive) != 0 &&
            tables[t].table.compare(data::nameFoldsTable(), Qt::CaseInsensitive) != 0)
            missing << tables[t].table;
    }
    if (!missing.isEmpty())
        throw ScriptProblem{0, u"нет блока таблиц %1: "_s.arg(missing.join(u", "_s)) + Incomplete};
    if (execute && server) {
        flushRows();
        try {
            continueKeys(tables);
        } catch (const rt::DbError& e) {
            throw ScriptProblem{0, rt::explainedEngineError(e.code(), e.message())};
        }
    }
    if (keptNames) {
        const auto found = indexOf.constFind(data::nameFoldsTable());
        if (found != indexOf.cend()) {
            const size_t t = found.value();
            if (server && !hasBlock[t]) {
                rt::Statement kept(db_, u"SELECT count(*) FROM "_s + data::nameFoldsTable());
                tables[t].rows = kept.step() ? kept.int64(0) : 0;
            } else {
                tables[t].rows = data::rebuildNameFolds(db_);
            }
        }
    }
    return tables;
}

} // namespace admin
