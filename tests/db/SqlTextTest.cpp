// Reading the table name and the top-level clauses of a query's text.

#include "runtime/db/SqlText.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(SqlText, TableNameAndWhetherAConditionNeedsAWrappingSelect)
{
    struct Case {
        QString sql;
        QString table;
        bool wrap;
    };
    const Case cases[] = {
        {u"SELECT * FROM organisations"_s, u"organisations"_s, false},
        {u"SELECT id, title, code, parent_id FROM branches"_s, u"branches"_s, false},
        {u"select * from \"my \"\"odd\"\" table\" ;"_s, u"my \"odd\" table"_s, false},
        {u"SELECT a FROM main.t"_s, u"t"_s, false},
        {u"SELECT (SELECT max(x) FROM z WHERE y) AS k FROM t"_s, u"t"_s, false},
        {u"SELECT 'from where' AS s -- where\nFROM [t] /* order */"_s, u"t"_s, false},
        {u"SELECT * FROM t WHERE a = 1"_s, u"t"_s, true},
        {u"SELECT * FROM t ORDER BY a"_s, u"t"_s, true},
        {u"SELECT a FROM t UNION SELECT a FROM u"_s, u"t"_s, true},
        {u"SELECT * FROM (SELECT * FROM t)"_s, QString(), false},
        {u"SELECT 1"_s, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.sql));
        EXPECT_EQ(rt::sqltext::tableName(c.sql), c.table);
        EXPECT_EQ(rt::sqltext::needsWrapping(c.sql), c.wrap);
    }
    EXPECT_EQ(rt::sqltext::stripped(u"  SELECT 1 ; \n"_s), u"SELECT 1"_s);
}

} // namespace
