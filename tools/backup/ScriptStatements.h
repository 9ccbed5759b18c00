#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace admin {

// What is wrong with one statement of a backup script: the offset of the
// first token that does not belong (from the statement's start) and why.
struct StatementFault {
    qsizetype at;
    QString message;
};

// The shape of the two statements a backup script holds, checked on their
// text once the engine has compiled them (so the text is valid SQL):
//
// - "DELETE FROM name;" with no condition;
// - "INSERT INTO name VALUES (...), ...;" whose every value is a literal:
//   a number (with its sign), a quoted text, X'..', NULL, or one of the two
//   lossless forms the dump writes for text, quoted runs joined with
//   char(N, ...) by ||, and CAST(X'..' AS TEXT).
//
// Nothing else passes, so a restore evaluates no expression of the script:
// no function call, no sub-query, no column default (DEFAULT VALUES), no
// conflict clause or RETURNING.
std::optional<StatementFault> checkDeleteStatement(const char* begin, const char* end);
std::optional<StatementFault> checkInsertStatement(const char* begin, const char* end);

// One statement of a script read for a database server, which is sent no
// text of the script: the table and the values of each row are read here and
// bound as parameters. The rules are the checks' above, tighter still: only
// "DELETE FROM name;" and "INSERT INTO name VALUES (...), ...;" without a
// column list, each value a literal of the forms above (its value is what
// the file engine makes of it).
struct ScriptValues {
    enum Action { Delete, Insert, Transaction, Other } action = Other;
    QString table;
    std::vector<std::vector<QVariant>> rows;
    qsizetype length = 0;  // bytes of the statement with its ";"
    bool complete = false; // the statement ends (with ";") before the text does
    size_t width = 0;      // the values of the last row read (room kept for the next)
};

// Reads the statement at begin (blanks and comments skipped before it);
// end is the end of the script. A fault is returned for a statement that
// breaks the rules; an Other or Transaction action and an incomplete
// statement are the caller's to refuse.
std::optional<StatementFault> readStatement(const char* begin, const char* end, ScriptValues& out);

} // namespace admin
