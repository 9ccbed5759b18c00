#pragma once

#include <QFont>

// The font of the small dialogs: Tahoma 11 pixels high (installed, or the copy
// of fonts-wine), else a sans font of similar width, else the desktop's own.
QFont DialogFont();
