#pragma once

// The reference the benchmarks hold our datasets against: what a consumer of
// a plain cursor pays at least — every column's class and raw value of every
// row, with no conversion and no copy.

#include "runtime/sqlite/Sqlite.h"

#include <sqlite3.h>

namespace bench {

struct BareResult {
    qint64 sink = 0; // keeps the reads from being optimised away
    qint64 rows = 0;
};

inline BareResult readEveryColumn(rt::Connection& db, const QString& sql)
{
    rt::Statement st(db, sql);
    sqlite3_stmt* h = st.handle();
    const int n = sqlite3_column_count(h);
    BareResult r;
    while (sqlite3_step(h) == SQLITE_ROW) {
        ++r.rows;
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(h, c)) {
            case SQLITE_INTEGER:
                r.sink += sqlite3_column_int64(h, c);
                break;
            case SQLITE_FLOAT:
                r.sink += qint64(sqlite3_column_double(h, c));
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const unsigned char* p = sqlite3_column_text(h, c);
                r.sink += sqlite3_column_bytes(h, c) + (p ? p[0] : 0);
                break;
            }
            default:
                break;
            }
        }
    }
    return r;
}

} // namespace bench
