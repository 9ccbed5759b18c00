#pragma once

#include "runtime/sqlite/Sqlite.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace admin {

// Rows added to one table with their values bound, a number of them per
// statement: on a server each statement is a round trip, so a restore or a
// copy sends a batch of rows at once. The rows go in the order they were
// added; flush() sends what is left (the destructor does not).
class BatchInsert {
public:
    static constexpr int kRows = 64;

    BatchInsert(rt::Connection& db, const QString& table, const QStringList& columns);

    int columns() const { return columns_; }
    // Takes one row of columns() values; throws rt::DbError from the engine
    // when the batch it completes is refused.
    void add(std::vector<QVariant> row);
    void flush();
    // Rows taken and not yet sent.
    int pending() const { return int(rows_.size()); }

private:
    rt::Statement statementFor(int rows) const;
    void send(rt::Statement& statement, int rows);

    rt::Connection& db_;
    QString head_;  // INSERT INTO table (columns) VALUES
    QString marks_; // (?, ...) of one row
    int columns_;
    std::optional<rt::Statement> full_;
    std::vector<std::vector<QVariant>> rows_;
};

} // namespace admin
