#pragma once

#include "runtime/sqlite/Sqlite.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace rt {

// The rows of one table, read forward. On a server they come in the order of
// the table's key a page at a time (the server's engine holds the whole
// result of a query), so a backup or a copy of any size takes the same
// memory there; on a file in one query, in key order when asked for.
class TableReader {
public:
    static constexpr int kPage = 10'000;

    // columns: the columns to read (all of them when empty).
    TableReader(Connection& db, const QString& table, const QStringList& columns = {}, bool keyOrder = true);

    bool step();
    // The current row, valid after step() has returned true.
    const Statement& row() const { return paged() ? *next_ : *first_; }
    int columnCount() const { return first_->columnCount(); }

private:
    bool paged() const { return onNext_; }

    std::optional<Statement> first_; // the whole table, or its first page
    std::optional<Statement> next_;  // the page after a key
    int keyColumn_ = -1;             // where the key is in a row; -1 when not read by pages
    bool onNext_ = false;
    int rowsInPage_ = 0;
    QVariant lastKey_;
};

} // namespace rt
