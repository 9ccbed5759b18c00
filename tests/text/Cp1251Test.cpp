#include "runtime/text/Cp1251.h"

#include <gtest/gtest.h>

#include <iconv.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct CodecCase {
    const char* name;
    QString text;
    QByteArray bytes;
};

class Cp1251Cases : public ::testing::TestWithParam<CodecCase> {};

TEST_P(Cp1251Cases, EncodesDecodesAndConvertsUtf8)
{
    const CodecCase& c = GetParam();
    EXPECT_TRUE(rt::cp1251::canEncode(c.text));
    EXPECT_EQ(rt::cp1251::encode(c.text), c.bytes);
    EXPECT_EQ(rt::cp1251::decode(c.bytes), c.text);
    EXPECT_EQ(rt::cp1251::decodeToUtf8(c.bytes), c.text.toUtf8());

    QByteArray out = "pre"_ba;
    const QByteArray utf8 = c.text.toUtf8();
    EXPECT_TRUE(rt::cp1251::appendFromUtf8(out, utf8.constData(), utf8.size()));
    EXPECT_EQ(out, "pre"_ba + c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cp1251Cases,
    ::testing::Values(CodecCase{"Ascii", u"Abc 09 ;'\r\n"_s, "Abc 09 ;'\r\n"_ba},
                      CodecCase{"Empty", QString(), QByteArray()},
                      CodecCase{"Cyrillic", u"Архив Яя"_s, "\xC0\xF0\xF5\xE8\xE2 \xDF\xFF"_ba},
                      CodecCase{"Yo", u"Ёё"_s, "\xA8\xB8"_ba}, CodecCase{"NumeroSign", u"№ 5"_s, "\xB9 5"_ba},
                      CodecCase{"Euro", u"€"_s, "\x88"_ba},
                      CodecCase{"Punctuation", u"«—»…™"_s, "\xAB\x97\xBB\x85\x99"_ba},
                      CodecCase{"Ukrainian", u"ҐґЇїІіЄє"_s, "\xA5\xB4\xAF\xBF\xB2\xB3\xAA\xBA"_ba}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp1251, UndefinedByteDecodesToReplacementCharacter)
{
    EXPECT_EQ(rt::cp1251::decode("a\x98z"_ba), u"a\uFFFDz"_s);
    EXPECT_EQ(rt::cp1251::decodeToUtf8("a\x98z"_ba), "a\xEF\xBF\xBDz"_ba);
    // The replacement character itself has no form, so it never turns back into 0x98.
    EXPECT_FALSE(rt::cp1251::canEncode(u"\uFFFD"_s));
    EXPECT_EQ(rt::cp1251::encode(u"\uFFFD"_s), "?"_ba);
}

TEST(Cp1251, CharactersWithoutAFormBecomeQuestionMarks)
{
    struct {
        QString text;
        QByteArray encoded;
    } cases[] = {
        {u"a\u00E9b"_s, "a?b"_ba},        // Latin é
        {u"\u4E2D\u6587"_s, "??"_ba},     // CJK
        {u"x\U0001F600y"_s, "x?y"_ba},    // outside the basic plane: one character, one '?'
        {QString(QChar(0xD800)), "?"_ba}, // lone surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_FALSE(rt::cp1251::canEncode(c.text));
        EXPECT_EQ(rt::cp1251::encode(c.text), c.encoded);
    }
}

TEST(Cp1251, AppendFromUtf8RefusesWithoutAppending)
{
    const QByteArray inputs[] = {
        u"Дом €\u00E9"_s.toUtf8(), // a character without a form after good ones
        "ab\xC3"_ba,               // cut-off sequence
        "\xC0\xAF"_ba,             // overlong '/'
        "\xED\xA0\x80"_ba,         // encoded surrogate
        "\xFF"_ba,                 // never valid
    };
    for (const QByteArray& in : inputs) {
        SCOPED_TRACE(in.toHex().toStdString());
        QByteArray out = "keep"_ba;
        EXPECT_FALSE(rt::cp1251::appendFromUtf8(out, in.constData(), in.size()));
        EXPECT_EQ(out, "keep"_ba);
    }
}

// Every byte agrees with the system's own converter, both directions.
TEST(Cp1251, AgreesWithSystemConverterOnEveryByte)
{
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == iconv_t(-1))
        GTEST_SKIP() << "the system converter has no CP1251";
    for (int b = 0; b < 256; ++b) {
        char in = char(b);
        char outBuf[8] = {};
        char* inPtr = &in;
        char* outPtr = outBuf;
        size_t inLeft = 1;
        size_t outLeft = sizeof outBuf;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const bool defined = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1);
        const QString ours = rt::cp1251::decode(QByteArrayView(&in, 1));
        SCOPED_TRACE(b);
        if (!defined) {
            EXPECT_EQ(ours, u"\uFFFD"_s);
            continue;
        }
        const QString system = QString::fromUtf8(outBuf, outPtr - outBuf);
        EXPECT_EQ(ours, system);
        EXPECT_EQ(rt::cp1251::encode(system), QByteArray(1, char(b)));
    }
    iconv_close(cd);
}

} // namespace
