#pragma once

// The rows of the kept folded names (data/NameFolds.h) as texts, to compare
// with what a query of the names gives.
#include "runtime/sqlite/Sqlite.h"

#include <QStringList>

namespace test {

// The five columns of every row of a query, as "a/b/c/d/e".
inline QStringList fiveColumnRows(rt::Connection& db, const QString& sql)
{
    QStringList list;
    rt::Statement st(db, sql);
    while (st.step())
        list << QStringLiteral("%1/%2/%3/%4/%5")
                    .arg(st.text(0), st.text(1), st.text(2), st.text(3), st.text(4));
    return list;
}

// kind/row_id/org_id/source/folded of every kept row, in key order.
inline QStringList keptNameFolds(rt::Connection& db)
{
    return fiveColumnRows(
        db,
        QStringLiteral("SELECT kind, row_id, org_id, source, folded FROM name_folds ORDER BY kind, row_id"));
}

} // namespace test
