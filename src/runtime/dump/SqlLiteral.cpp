#include "runtime/dump/SqlLiteral.h"

#include "runtime/core/Error.h"
#include "runtime/sqlite/Sqlite.h"
#include "runtime/text/Cp1251.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace rt::sql {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Grows out by n bytes (uninitialised, within spare capacity when there is
// room) and returns where they start.
char* grow(QByteArray& out, qsizetype n)
{
    const qsizetype start = out.size();
    out.resize(start + n);
    return out.data() + start;
}

void shrinkTo(QByteArray& out, const char* end)
{
    out.resize(end - out.constData());
}

// Significant digits (no trailing zeros) and decimal exponent of |value| as
// d.ddd x 10^exponent.
struct Decimal {
    char digits[24];
    int count = 0;
    int exponent = 0;
};

// precision < 0 asks for the shortest form that reads back exactly.
Decimal decompose(double magnitude, int precision)
{
    char buf[64];
    const auto r =
        precision < 0
            ? std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific)
            : std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, precision - 1);
    Decimal d;
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p) {
        if (*p != '.')
            d.digits[d.count++] = *p;
    }
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        --d.count;
    if (p < r.ptr)
        std::from_chars(p[1] == '+' ? p + 2 : p + 1, r.ptr, d.exponent);
    return d;
}

bool readsBack(const Decimal& d, double magnitude)
{
    char buf[64];
    char* p = buf;
    *p++ = d.digits[0];
    *p++ = '.';
    std::memcpy(p, d.digits + 1, d.count - 1);
    p += d.count - 1;
    *p++ = 'e';
    p = std::to_chars(p, buf + sizeof buf, d.exponent).ptr;
    double back = 0;
    std::from_chars(buf, p, back);
    return back == magnitude;
}

void appendCp1251Char(char*& d, int byte)
{
    if (byte == '\'')
        *d++ = '\'';
    *d++ = char(byte);
}

// The lossless form of text with characters outside Windows-1251.
void appendTextExpression(QByteArray& out, const char* p, const char* end)
{
    // Validate first: bytes that are not UTF-8 are kept as they are.
    for (const char* q = p; q < end;) {
        char32_t cp;
        const int len = cp1251::decodeUtf8(q, end, cp);
        if (!len) {
            out.append("CAST("_ba);
            appendBlob(out, p, end - p);
            out.append(" AS TEXT)"_ba);
            return;
        }
        q += len;
    }
    bool first = true;
    while (p < end) {
        if (!first)
            out.append(" || "_ba);
        first = false;
        char32_t cp;
        int len = cp1251::decodeUtf8(p, end, cp);
        if (cp1251::fromUnicode(cp) >= 0) {
            char* d = grow(out, 2 * (end - p) + 2);
            *d++ = '\'';
            while (p < end) {
                len = cp1251::decodeUtf8(p, end, cp);
                const int byte = cp1251::fromUnicode(cp);
                if (byte < 0)
                    break;
                appendCp1251Char(d, byte);
                p += len;
            }
            *d++ = '\'';
            shrinkTo(out, d);
        } else {
            out.append("char("_ba);
            bool firstArg = true;
            while (p < end) {
                len = cp1251::decodeUtf8(p, end, cp);
                if (cp1251::fromUnicode(cp) >= 0)
                    break;
                if (!firstArg)
                    out.append(", "_ba);
                firstArg = false;
                appendInteger(out, qint64(cp));
                p += len;
            }
            out.append(')');
        }
    }
}

} // namespace

void appendInteger(QByteArray& out, qint64 value)
{
    char* d = grow(out, 24);
    shrinkTo(out, std::to_chars(d, d + 24, value).ptr);
}

void appendReal(QByteArray& out, double value)
{
    if (value == 0 || std::isnan(value)) {
        out.append('0');
        return;
    }
    if (std::isinf(value)) {
        out.append(value < 0 ? "-1E999"_ba : "1E999"_ba);
        return;
    }
    const double magnitude = std::fabs(value);
    Decimal d = decompose(magnitude, 15);
    if (!readsBack(d, magnitude))
        d = decompose(magnitude, -1);

    char* o = grow(out, 48);
    if (value < 0)
        *o++ = '-';
    if (d.exponent >= -5 && d.exponent < 15) {
        if (d.exponent >= 0) {
            const int whole = d.exponent + 1;
            for (int i = 0; i < whole; ++i)
                *o++ = i < d.count ? d.digits[i] : '0';
            if (d.count > whole) {
                *o++ = '.';
                for (int i = whole; i < d.count; ++i)
                    *o++ = d.digits[i];
            }
        } else {
            *o++ = '0';
            *o++ = '.';
            for (int i = 0; i < -d.exponent - 1; ++i)
                *o++ = '0';
            for (int i = 0; i < d.count; ++i)
                *o++ = d.digits[i];
        }
    } else {
        *o++ = d.digits[0];
        if (d.count > 1) {
            *o++ = '.';
            for (int i = 1; i < d.count; ++i)
                *o++ = d.digits[i];
        }
        *o++ = 'E';
        o = std::to_chars(o, o + 8, d.exponent).ptr;
    }
    shrinkTo(out, o);
}

void appendText(QByteArray& out, const char* utf8, qsizetype size)
{
    if (const void* zero = std::memchr(utf8, 0, size_t(size)))
        size = static_cast<const char*>(zero) - utf8;
    const char* p = utf8;
    const char* end = utf8 + size;
    const qsizetype start = out.size();
    // Worst case: every byte a quote, doubled.
    char* d = grow(out, 2 * size + 2);
    *d++ = '\'';
    while (p < end) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x80) {
            appendCp1251Char(d, b);
            ++p;
            continue;
        }
        char32_t cp;
        const int len = cp1251::decodeUtf8(p, end, cp);
        const int byte = len ? cp1251::fromUnicode(cp) : -1;
        if (byte < 0) {
            out.resize(start);
            appendTextExpression(out, utf8, end);
            return;
        }
        *d++ = char(byte);
        p += len;
    }
    *d++ = '\'';
    shrinkTo(out, d);
}

void appendBlob(QByteArray& out, const void* data, qsizetype size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    char* d = grow(out, 2 * size + 3);
    *d++ = 'X';
    *d++ = '\'';
    for (qsizetype i = 0; i < size; ++i) {
        *d++ = kHex[p[i] >> 4];
        *d++ = kHex[p[i] & 0xF];
    }
    *d++ = '\'';
    shrinkTo(out, d);
}

QByteArray quotedName(QByteArrayView utf8)
{
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    bool plain = !utf8.isEmpty() && isLetter(utf8[0]);
    for (qsizetype i = 1; plain && i < utf8.size(); ++i) {
        const char c = utf8[i];
        plain = isLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '$';
    }
    // A keyword as a bare name would not parse (a table named "order").
    if (plain && Connection::isKeyword(utf8))
        plain = false;
    if (plain)
        return utf8.toByteArray();

    QByteArray encoded;
    if (!cp1251::appendFromUtf8(encoded, utf8.data(), utf8.size()))
        throw Error(u"Имя таблицы \"%1\" нельзя записать в кодировке Windows-1251"_s.arg(
            QString::fromUtf8(utf8.data(), utf8.size())));
    QByteArray out;
    out.reserve(encoded.size() + 2);
    out.append('"');
    for (const char c : std::as_const(encoded)) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
    return out;
}

} // namespace rt::sql
