#pragma once

#include <QIcon>

namespace rt::detail {

// Small pictures for the buttons inside edits, drawn in the palette's text
// colour so they need no resource files.
QIcon ellipsisIcon();
QIcon dropDownIcon();

} // namespace rt::detail
