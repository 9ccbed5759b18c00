#pragma once

// Internal: helpers shared by the worksheet's storage, reading, streaming and
// public accessors.

#include "runtime/xlsx/Xml.h"

#include <string>
#include <string_view>

namespace rt::xlsx::detail {

// Stands in for the rows inside <sheetData> from reading a sheet until saving it.
inline constexpr std::string_view kMarker = "@@talven:sheetData@@";

inline void appendAttr(std::string& out, const char* name, const char* value)
{
    out += ' ';
    out += name;
    out += "=\"";
    appendEscapedAttr(out, value);
    out += '"';
}

// Raise rt::Error for a cell or column outside the format's limits.
void checkCell(unsigned row, unsigned column);
void checkColumn(unsigned column);

} // namespace rt::xlsx::detail
