#pragma once

#include <QString>

#include <optional>

// What the register takes into its columns, for the controls and grid cells
// that edit them: the kind of value a column of Schema.cpp holds,
// how long a text may be and the range of a number.
namespace data {

struct ColumnRule {
    enum class Kind {
        Other,     // not edited as typed (keys, codes, flags, ...)
        Text,      // one line
        Memo,      // several lines
        Integer,   // a whole number
        Year,      // a calendar year: four digits
        Date,      // a calendar date
        AsEntered, // a short text kept as typed (a date or a year)
    };
    Kind kind = Kind::Other;
    int textLimit = 0; // Text, AsEntered: most characters (0: no limit)
    std::optional<double> minimum{};
    std::optional<double> maximum{};
    // Year: the column of the same row that closes the range this year opens
    // (the start may not lie after it), or that opens the range this year
    // closes (the end may not lie before it).
    QString rangeEnd{};
    QString rangeStart{};
};

// The rule of a column of a table; Kind::Other for one the register does not
// describe.
ColumnRule columnRule(const QString& table, const QString& column);

// The most characters a text column holds; 0 for no limit (memos, columns
// that are no text).
int textLimit(const QString& table, const QString& column);

// The message refusing a range of years whose start lies after its end;
// %1 is the start, %2 the end.
QString yearOrderMessage();

} // namespace data
