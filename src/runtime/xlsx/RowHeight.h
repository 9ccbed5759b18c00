#pragma once

// Internal: the height a row needs for its wrapped text. Spreadsheet programs
// differ here: one fits rows to their text when it opens a file, another keeps
// the heights the file gives. A row that holds wrapped text is therefore given
// the height its text needs, estimated from the text and the column width in
// the metrics of the default font; the height is not marked as custom, so a
// program that fits rows still does.

#include <string_view>

namespace rt::xlsx::detail {

// The number of lines text (UTF-8) takes when wrapped at word boundaries in a
// column whose text area is widthPx pixels wide, for a font whose digits are
// digitPx pixels wide. Line breaks in the text start new lines; a word longer
// than a line is broken. At least 1.
int wrappedLineCount(std::string_view utf8, double widthPx, double digitPx, bool bold);

// The text area, in pixels, of a column of the stored width (in characters
// of the default font's digits, padding included).
double columnTextPixels(double storedWidth, int maxDigitWidth);

} // namespace rt::xlsx::detail
