#pragma once

#include <QFont>
#include <QString>

namespace rt {

// The folder where Debian's fonts-wine package puts its Tahoma (tahoma.ttf,
// with Cyrillic), which the system's font list does not show.
inline constexpr char WineFontsFolder[] = "/usr/share/wine/fonts";

// The windows' design font, Tahoma: the installed one, else the copy in
// folder loaded once as an application font (its bold drawn by emboldening); else a sans font of similar
// width (Liberation Sans), else the desktop's own sans font. The size is the
// caller's to set.
QFont designFont(const QString& folder = QString::fromLatin1(WineFontsFolder));

// True when Tahoma (installed or loaded) is what designFont() gives.
bool hasTahoma(const QString& folder = QString::fromLatin1(WineFontsFolder));

} // namespace rt
