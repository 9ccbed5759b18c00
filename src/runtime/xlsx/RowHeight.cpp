#include "runtime/xlsx/RowHeight.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace rt::xlsx::detail {

namespace {

// A character's advance in digit widths, in the proportions of the common
// default sans fonts (Calibri and its metric twin Carlito, Arial): close
// enough to place line breaks, a little generous so that an estimate errs on
// the side of a row that is too tall rather than text that is cut.
double advance(char32_t c)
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
    if (c >= 0x2E80) // CJK and the like: about two digits
        return 2.0;
    return 1.02;
}

// Decodes into out (kept by the caller, so that a long sheet does not
// allocate for every cell).
void decode(std::string_view s, std::vector<char32_t>& out)
{
    out.clear();
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        ++i;
        for (; extra > 0 && i < s.size(); --extra, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        out.push_back(cp);
    }
}

} // namespace

int wrappedLineCount(std::string_view utf8, double widthPx, double digitPx, bool bold)
{
    const double scale = digitPx * (bold ? 1.08 : 1.0);
    const double room = std::max(widthPx, scale);
    thread_local std::vector<char32_t> text;
    decode(utf8, text);
    int lines = 1;
    double used = 0; // width of the current line
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == U'\n') {
            ++lines;
            used = 0;
            ++i;
            continue;
        }
        if (text[i] == U' ' || text[i] == U'\t' || text[i] == U'\r') {
            // Blanks at a line's end hang past it and take no room.
            if (used > 0)
                used += advance(U' ') * scale;
            ++i;
            continue;
        }
        // The next word, hyphens ending it (a break may follow a hyphen).
        size_t end = i;
        double word = 0;
        while (end < text.size() && text[end] != U' ' && text[end] != U'\t' && text[end] != U'\n' &&
               text[end] != U'\r') {
            word += advance(text[end]) * scale;
            ++end;
            if (text[end - 1] == U'-')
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
            for (size_t k = i; k < end; ++k) {
                const double w = advance(text[k]) * scale;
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
