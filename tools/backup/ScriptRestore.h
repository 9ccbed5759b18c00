#pragma once

#include "ScriptStatements.h"

#include "runtime/sqlite/Sqlite.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace admin {

// A script that cannot be restored: what is wrong and on which line (0 when
// the fault is the script as a whole, such as a missing block).
struct ScriptProblem {
    int line;
    QString message;
};

// The rows one table gets from the script.
struct TableRows {
    QString table;
    qlonglong rows = 0;
};

class LineCounter;
class ScriptReader;

// The script's line of each row of a block, kept as the step from the line
// of the row before (a byte a row: a row of a line, of two or three lines,
// or rows of one line), so that a block of millions of rows takes little.
class RowLines {
public:
    void clear()
    {
        steps_.clear();
        far_.clear();
    }
    void add(int line);
    qlonglong size() const { return qlonglong(steps_.size()); }
    // The line of a row (from 0, < size()); found by going through the rows.
    int lineOf(qlonglong row) const;

private:
    static constexpr quint8 kFar = 255; // the row's line is the next of far_
    std::vector<quint8> steps_;
    std::vector<int> far_;
    int last_ = 0;
};

// Reads a backup script back into a database that has its tables. The script
// has no end marker, so its completeness is judged here: it must end with a
// complete statement and its line end, hold only the emptying statement and
// the inserts of each table (every insert inside its table's block), and have
// a block for every table of the target that a backup writes. Anything else
// is a ScriptProblem.
//
// The script is read statement by statement (never held whole), so the
// memory stays the same at any size. On a file an insert of the backup's
// own form (literal values, one for each column of the table) has its values
// read here and bound to the table's insert, prepared once; any other
// statement is compiled by the engine on its own and checked, so a script
// that the quick way does not take is judged as the engine judges it. A
// server is sent no text of the script: each statement is read here and its
// values sent as parameters would be, the rows of a table's block in one
// stream (a COPY), and after the rows every table's key goes on above the
// restored ones.
class ScriptRestore {
public:
    // Statements done, bytes of the script done, bytes in all.
    using Progress = std::function<void(qlonglong statements, qsizetype done, qsizetype total)>;

    // reader: the script, read from its file statement by statement.
    ScriptRestore(rt::Connection& db, ScriptReader& reader) : db_(db), reader_(reader) {}

    // Checks the script; with execute, also runs it (inside the caller's
    // transaction, which the caller commits only when this returns). Without
    // execute nothing is written: the statements are compiled, not run.
    // Returns the rows of every table of the target, in the script's order.
    std::vector<TableRows> run(bool execute, const Progress& progress = {});

private:
    struct Step;
    Step compileForFile(const char* start, LineCounter& lines, int startLine);
    bool readForBinding(const char* start, const char* end, const QString& table);
    qlonglong runBound();
    Step readForServer(const char* start, const char* end, LineCounter& lines, int startLine);
    qlonglong runOnServer(const Step& step, const QString& table, int line);
    void flushRows();
    [[noreturn]] void refuseRows(const rt::DbError& e);
    void continueKeys(const std::vector<TableRows>& tables);

    rt::Connection& db_;
    ScriptReader& reader_;
    // A server's: the statement read, the rows of the block at hand (one
    // stream, with the line of each row) and the highest keys the script
    // gives (by lower-case table name).
    ScriptValues values_;
    std::optional<rt::RowStream> rows_;
    QString rowsTable_;
    RowLines rowLines_;
    QHash<QString, qlonglong> keys_;
    // A file's: the insert of one table with its values bound, prepared once
    // for all the rows of the table's block.
    QString boundTable_;
    int boundColumns_ = 0;
    std::optional<rt::Statement> boundInsert_;
};

} // namespace admin
