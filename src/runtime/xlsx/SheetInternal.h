#pragma once

// Internal: helpers shared by the worksheet's storage, reading, streaming and
// public accessors.

#include "runtime/xlsx/Xml.h"

#include <QString>

#include <string>
#include <string_view>

namespace rt::xlsx::detail {

// Stands in for the rows inside <sheetData> from reading a sheet until saving it.
inline constexpr std::string_view kMarker = "@@rt-xlsx:sheetData@@";

inline void appendAttr(std::string& out, const char* name, const char* value)
{
    out += ' ';
    out += name;
    out += "=\"";
    appendEscapedAttr(out, value);
    out += '"';
}

// Raises rt::Error for a sheet name the format does not allow (length,
// : \ / ? * [ ], control characters, a leading or trailing apostrophe).
void checkSheetName(const QString& name);

// Raise rt::Error for a cell or column outside the format's limits.
void checkCell(unsigned row, unsigned column);
void checkColumn(unsigned column);

} // namespace rt::xlsx::detail
