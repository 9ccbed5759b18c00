#include "ui/main/FilterParts.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(FilterPartListTest, PartsKeepTheirPlaceWhenReplacedAndCloseTheGapWhenRemoved)
{
    FilterPartList parts;
    EXPECT_EQ(parts.compose(), QString());
    parts.set(u"subbranch"_s, u" = 7"_s);
    parts.set(u"kurator_id"_s, u"=5"_s);
    parts.set(u"ownership"_s, u"=3"_s);
    EXPECT_EQ(parts.compose(), u"subbranch = 7 AND kurator_id=5 AND ownership=3"_s);
    EXPECT_EQ(parts.entries().first(), u"subbranch#subbranch = 7"_s);

    parts.set(u"subbranch"_s, u" IN (3, 4)"_s);
    EXPECT_EQ(parts.compose(), u"subbranch IN (3, 4) AND kurator_id=5 AND ownership=3"_s);
    parts.set(u"kurator_id"_s, QString());
    EXPECT_EQ(parts.compose(), u"subbranch IN (3, 4) AND ownership=3"_s);
    parts.remove(u"absent"_s); // harmless
    parts.set(u"absent"_s, QString());
    EXPECT_EQ(parts.size(), 2);
    // A condition may hold "#" itself; only the name is cut off.
    parts.set(u"my_lower(shortname)"_s, u" LIKE '%#1%'"_s);
    EXPECT_EQ(parts.condition(u"my_lower(shortname)"_s), u"my_lower(shortname) LIKE '%#1%'"_s);
    EXPECT_EQ(parts.compose(), u"subbranch IN (3, 4) AND ownership=3 AND my_lower(shortname) LIKE '%#1%'"_s);
    // Names that are prefixes of one another stay apart.
    parts.set(u"date"_s, u" IS NULL"_s);
    parts.set(u"date_movement"_s, u" < 5"_s);
    parts.set(u"date"_s, QString());
    EXPECT_TRUE(parts.contains(u"date_movement"_s));
    parts.clear();
    EXPECT_TRUE(parts.isEmpty());
}
