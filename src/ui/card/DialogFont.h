#pragma once

#include <QFont>

namespace ui {

// Tahoma where it is installed, else a sans font of similar width (the
// windows' sizes are set for it), else the desktop's own sans font; of the
// given pixel height (the dialogs' "height -11").
QFont dialogFont(int pixelHeight = 11);

} // namespace ui
