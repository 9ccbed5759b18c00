#include "runtime/dump/SqlLiteral.h"

#include "runtime/core/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(SqlLiteral, Reals)
{
    struct {
        double value;
        const char* literal;
    } cases[] = {
        {12.5, "12.5"},
        {3.0, "3"},
        {-2.75, "-2.75"},
        {0.00001, "0.00001"},
        {0.000012345, "0.000012345"},
        {1e-7, "1E-7"},
        {-1.5e-6, "-1.5E-6"},
        {123456789012345.0, "123456789012345"}, // 15 digits before the point: still plain
        {1e15, "1E15"},
        {1e16, "1E16"},
        {1.25e20, "1.25E20"},
        {-0.0, "0"},
        {0.0, "0"},
        {1.0 / 8.0, "0.125"},
        {1.0 / 3.0, "0.3333333333333333"},  // 15 digits would not give the value back
        {0.1 + 0.2, "0.30000000000000004"}, // 15 digits would not give the value back
        {std::numeric_limits<double>::infinity(), "1E999"},
        {-std::numeric_limits<double>::infinity(), "-1E999"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E308"},
        {5e-324, "4.94065645841247E-324"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        QByteArray out = "x "_ba;
        rt::sql::appendReal(out, c.value);
        EXPECT_EQ(out, "x "_ba + c.literal);
    }
}

TEST(SqlLiteral, Integers)
{
    struct {
        qint64 value;
        const char* literal;
    } cases[] = {{0, "0"},
                 {42, "42"},
                 {-7, "-7"},
                 {std::numeric_limits<qint64>::max(), "9223372036854775807"},
                 {std::numeric_limits<qint64>::min(), "-9223372036854775808"}};
    for (const auto& c : cases) {
        QByteArray out;
        rt::sql::appendInteger(out, c.value);
        EXPECT_EQ(out, QByteArray(c.literal));
    }
}

TEST(SqlLiteral, Texts)
{
    struct {
        QByteArray utf8;
        QByteArray literal;
    } cases[] = {
        {""_ba, "''"_ba},
        {"it's"_ba, "'it''s'"_ba},
        {"''"_ba, "''''''"_ba},
        {"a;b\r\nc"_ba, "'a;b\r\nc'"_ba},
        {u"Ёлка №1 €"_s.toUtf8(), "'\xA8\xEB\xEA\xE0 \xB9\x31 \x88'"_ba},
        {"ab\0cd"_ba, "'ab'"_ba}, // cut at the zero character
        {u"x\u00E9y"_s.toUtf8(), "'x' || char(233) || 'y'"_ba},
        {u"\u00E9\u4E2D'"_s.toUtf8(), "char(233, 20013) || ''''"_ba},
        {u"Дом\U0001F600"_s.toUtf8(), "'\xC4\xEE\xEC' || char(128512)"_ba},
        {"a\xFF'b"_ba, "CAST(X'61FF2762' AS TEXT)"_ba}, // not UTF-8: the bytes are kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal.toStdString());
        QByteArray out = "("_ba;
        rt::sql::appendText(out, c.utf8.constData(), c.utf8.size());
        EXPECT_EQ(out, "("_ba + c.literal);
    }
}

TEST(SqlLiteral, Blobs)
{
    QByteArray out;
    rt::sql::appendBlob(out, "\x00\xFF\x10\xab", 4);
    EXPECT_EQ(out, "X'00FF10AB'"_ba);
    out.clear();
    rt::sql::appendBlob(out, "", 0);
    EXPECT_EQ(out, "X''"_ba);
}

TEST(SqlLiteral, TableNames)
{
    struct {
        QByteArray utf8;
        QByteArray written;
    } cases[] = {
        {"organisations"_ba, "organisations"_ba},
        {"A_1$x"_ba, "A_1$x"_ba},
        {"sqlite_sequence"_ba, "sqlite_sequence"_ba},
        {"_x"_ba, "\"_x\""_ba},
        {"1st"_ba, "\"1st\""_ba},
        {"my table"_ba, "\"my table\""_ba},
        {"a\"b"_ba, "\"a\"\"b\""_ba},
        {"order"_ba, "\"order\""_ba}, // a keyword would not parse bare
        {u"Склад"_s.toUtf8(), "\"\xD1\xEA\xEB\xE0\xE4\""_ba},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8.toStdString());
        EXPECT_EQ(rt::sql::quotedName(c.utf8), c.written);
    }
    // The register's own tables are written bare.
    for (const char* name :
         {"branches", "documents", "events", "losses", "names", "organisations", "seminars", "supervisors"})
        EXPECT_EQ(rt::sql::quotedName(QByteArray(name)), QByteArray(name));
    EXPECT_THROW(rt::sql::quotedName(u"t\u4E2D"_s.toUtf8()), rt::Error);
}

} // namespace
