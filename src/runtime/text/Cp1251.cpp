#include "runtime/text/Cp1251.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace rt::cp1251 {

namespace {

// Characters of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr char16_t kHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

constexpr std::array<char16_t, 256> makeToUnicode()
{
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 0x80; ++b)
        t[b] = char16_t(b);
    for (int b = 0x80; b < 0xC0; ++b)
        t[b] = kHigh[b - 0x80];
    for (int b = 0xC0; b < 0x100; ++b)
        t[b] = char16_t(0x0410 + (b - 0xC0));
    return t;
}
constexpr std::array<char16_t, 256> kToUnicode = makeToUnicode();

// The UTF-8 of each byte's character.
struct Utf8Char {
    char bytes[4];
    int size;
};

constexpr std::array<Utf8Char, 256> makeUtf8()
{
    std::array<Utf8Char, 256> t{};
    for (int b = 0; b < 0x100; ++b) {
        const char16_t u = kToUnicode[size_t(b)];
        Utf8Char& c = t[size_t(b)];
        if (u < 0x80) {
            c = {{char(u), 0, 0, 0}, 1};
        } else if (u < 0x800) {
            c = {{char(0xC0 | (u >> 6)), char(0x80 | (u & 0x3F)), 0, 0}, 2};
        } else {
            c = {{char(0xE0 | (u >> 12)), char(0x80 | ((u >> 6) & 0x3F)), char(0x80 | (u & 0x3F)), 0}, 3};
        }
    }
    return t;
}

constexpr std::array<Utf8Char, 256> kUtf8 = makeUtf8();

// Reverse tables for the three blocks that hold every non-ASCII character of
// the code page: U+00xx, U+04xx and U+2000..U+21FF. 0 means "no form" (the
// code point 0 itself is ASCII and never looked up here).
struct Reverse {
    std::array<std::uint8_t, 256> latin{};
    std::array<std::uint8_t, 256> cyrillic{};
    std::array<std::uint8_t, 512> punctuation{};
};

constexpr Reverse makeReverse()
{
    Reverse r;
    for (int b = 0x80; b < 0x100; ++b) {
        const char16_t c = kToUnicode[b];
        if (c == 0xFFFD)
            continue;
        if (c < 0x100)
            r.latin[c] = std::uint8_t(b);
        else if (c >= 0x400 && c < 0x500)
            r.cyrillic[c - 0x400] = std::uint8_t(b);
        else if (c >= 0x2000 && c < 0x2200)
            r.punctuation[c - 0x2000] = std::uint8_t(b);
    }
    return r;
}
constexpr Reverse kReverse = makeReverse();

} // namespace

char16_t toUnicode(unsigned char byte)
{
    return kToUnicode[byte];
}

int fromUnicode(char32_t cp)
{
    if (cp < 0x80)
        return int(cp);
    int b = 0;
    if (cp < 0x100)
        b = kReverse.latin[cp];
    else if (cp >= 0x400 && cp < 0x500)
        b = kReverse.cyrillic[cp - 0x400];
    else if (cp >= 0x2000 && cp < 0x2200)
        b = kReverse.punctuation[cp - 0x2000];
    return b ? b : -1;
}

int decodeUtf8(const char* p, const char* end, char32_t& codePoint)
{
    const auto b0 = static_cast<unsigned char>(*p);
    if (b0 < 0x80) {
        codePoint = b0;
        return 1;
    }
    int len;
    char32_t cp;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (end - p < len)
        return 0;
    for (int i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    codePoint = cp;
    return len;
}

namespace {

// Walks UTF-16 text by code point (a lone surrogate counts as a character
// without a form).
template <typename F> void forEachCodePoint(QStringView text, F&& f)
{
    const char16_t* p = text.utf16();
    const char16_t* end = p + text.size();
    while (p < end) {
        char32_t cp = *p++;
        if (cp >= 0xD800 && cp <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*p++ - 0xDC00);
        if (!f(cp))
            return;
    }
}

} // namespace

bool canEncode(QStringView text)
{
    bool ok = true;
    forEachCodePoint(text, [&](char32_t cp) {
        ok = fromUnicode(cp) >= 0;
        return ok;
    });
    return ok;
}

QByteArray encode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t cp) {
        const int b = fromUnicode(cp);
        out.append(char(b >= 0 ? b : '?'));
        return true;
    });
    return out;
}

bool appendFromUtf8(QByteArray& out, const char* utf8, qsizetype size)
{
    const qsizetype start = out.size();
    // Every character takes at least one UTF-8 byte and exactly one byte here.
    out.resize(start + size);
    char* dst = out.data() + start;
    const char* p = utf8;
    const char* end = utf8 + size;
    while (p < end) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x80) {
            *dst++ = char(b);
            ++p;
            continue;
        }
        char32_t cp;
        const int len = decodeUtf8(p, end, cp);
        const int mapped = len ? fromUnicode(cp) : -1;
        if (mapped < 0) {
            out.resize(start);
            return false;
        }
        *dst++ = char(mapped);
        p += len;
    }
    out.resize(dst - out.constData());
    return true;
}

QString decode(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = kToUnicode[static_cast<unsigned char>(bytes[i])];
    return out;
}

QByteArray decodeToUtf8(QByteArrayView bytes)
{
    // Each byte's UTF-8 is written as four bytes at once, of which the first
    // kUtf8[b].size count: one pass, no branch per byte.
    QByteArray out(bytes.size() * 3 + 1, Qt::Uninitialized);
    char* d = out.data();
    for (const char c : bytes) {
        const Utf8Char& u = kUtf8[static_cast<unsigned char>(c)];
        std::memcpy(d, u.bytes, 4);
        d += u.size;
    }
    out.truncate(d - out.constData());
    return out;
}

} // namespace rt::cp1251
