#pragma once

// The organisations-like table of the dataset benchmarks: the key, shortname,
// 25 integer columns n1..n25, 12 text columns t1..t12 and one real, rate.

#include <QString>

namespace bench {

constexpr int kOrgInts = 25;
constexpr int kOrgTexts = 12; // besides shortname

inline QString orgTableDdl()
{
    QString ddl =
        QStringLiteral("CREATE TABLE organisations (id INTEGER PRIMARY KEY AUTOINCREMENT, shortname TEXT");
    for (int i = 1; i <= kOrgInts; ++i)
        ddl += QStringLiteral(", n%1 INTEGER").arg(i);
    for (int i = 1; i <= kOrgTexts; ++i)
        ddl += QStringLiteral(", t%1 TEXT").arg(i);
    return ddl + QStringLiteral(", rate REAL)");
}

} // namespace bench
