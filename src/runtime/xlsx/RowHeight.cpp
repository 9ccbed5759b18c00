#include "runtime/xlsx/RowHeight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace rt::xlsx::detail {

namespace {

// From here on (CJK and the like) every character is about two digits wide.
constexpr char32_t kWideFrom = 0x2E80;

// A character's advance in digit widths, in the proportions of the common
// default sans fonts (Calibri and its metric twin Carlito, Arial): close
// enough to place line breaks, a little generous so that an estimate errs on
// the side of a row that is too tall rather than text that is cut.
double advanceOf(char32_t c)
{
    if (c == U' ')
        return 0.45;
    if (std::u32string_view(U"ijlI.,:;!|'`").find(c) != std::u32string_view::npos)
        return 0.5;
    if (std::u32string_view(U"frt()[]{}-\"/").find(c) != std::u32string_view::npos)
        return 0.68;
    if (std::u32string_view(U"№—").find(c) != std::u32string_view::npos)
        return 1.9;
    if (std::u32string_view(U"MWШЩЖЮЫФМ@%…").find(c) != std::u32string_view::npos)
        return 1.65;
    if (std::u32string_view(U"mwшщжюыфм").find(c) != std::u32string_view::npos)
        return 1.42;
    const bool upperLatin = c >= U'A' && c <= U'Z';
    const bool upperCyrillic = (c >= 0x0410 && c <= 0x042F) || c == 0x0401;
    if (upperLatin || upperCyrillic)
        return 1.2;
    if (c >= kWideFrom)
        return 2.0;
    return 1.02;
}

// advanceOf for every character below kWideFrom, looked up rather than
// searched for: a long sheet measures millions of characters. Each entry
// indexes the few distinct advances, so the table stays small enough for the cache.
class AdvanceTable {
public:
    AdvanceTable()
    {
        for (char32_t c = 0; c < kWideFrom; ++c) {
            const double a = advanceOf(c);
            std::uint8_t k = 0;
            while (k < count_ && values_[k] != a)
                ++k;
            if (k == count_)
                values_[count_++] = a;
            index_[c] = k;
        }
    }
    double operator()(char32_t c) const { return c < kWideFrom ? values_[index_[c]] : 2.0; }

private:
    std::array<std::uint8_t, kWideFrom> index_{};
    std::array<double, 16> values_{};
    std::uint8_t count_ = 0;
};

const AdvanceTable& advance()
{
    static const AdvanceTable table;
    return table;
}

// The code point at i, moving i past it. Bytes that are not UTF-8 still make
// one (meaningless) character each lead byte, as a wide one.
inline char32_t nextCodePoint(std::string_view s, size_t& i)
{
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80)
        return c;
    int extra = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (; extra > 0 && i < s.size(); --extra, ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

inline bool isBlank(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\r';
}

} // namespace

int wrappedLineCount(std::string_view utf8, double widthPx, double digitPx, bool bold)
{
    const AdvanceTable& width = advance();
    const double scale = digitPx * (bold ? 1.08 : 1.0);
    const double room = std::max(widthPx, scale);
    const double blank = width(U' ') * scale;
    const size_t n = utf8.size();
    int lines = 1;
    double used = 0; // width of the current line
    size_t i = 0;    // byte offset of the next character
    while (i < n) {
        size_t after = i;
        const char32_t c = nextCodePoint(utf8, after);
        if (c == U'\n') {
            ++lines;
            used = 0;
            i = after;
            continue;
        }
        if (isBlank(c)) {
            // Blanks at a line's end hang past it and take no room.
            if (used > 0)
                used += blank;
            i = after;
            continue;
        }
        // The next word, hyphens ending it (a break may follow a hyphen).
        size_t end = i;
        double word = 0;
        while (end < n) {
            size_t next = end;
            const char32_t w = nextCodePoint(utf8, next);
            if (w == U'\n' || isBlank(w))
                break;
            word += width(w) * scale;
            end = next;
            if (w == U'-')
                break;
        }
        if (used > 0 && used + word > room) {
            ++lines;
            used = 0;
        }
        if (word <= room) {
            used += word;
        } else {
            // A word wider than the column is broken where the line is full.
            for (size_t k = i; k < end;) {
                const double w = width(nextCodePoint(utf8, k)) * scale;
                if (used > 0 && used + w > room) {
                    ++lines;
                    used = 0;
                }
                used += w;
            }
        }
        i = end;
    }
    return lines;
}

double columnTextPixels(double storedWidth, int maxDigitWidth)
{
    // The column's pixels as the format defines them, less the cell's padding.
    const double pixels =
        std::trunc((256 * storedWidth + std::trunc(128.0 / maxDigitWidth)) / 256 * maxDigitWidth);
    return std::max(1.0, pixels - 3);
}

} // namespace rt::xlsx::detail
