#pragma once

#include <QString>

#include <optional>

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

} // namespace admin
