#include "runtime/ui/Fonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace rt {

namespace {

const QString Tahoma = u"Tahoma"_s;

// Loads the Tahoma of folder: its regular face only. The package's bold face
// draws its outlines at about the regular weight (only its small bitmap sizes
// are bold), so a bold text read as regular; without it the font engine
// emboldens the regular face, which reads as bold.
void loadTahoma(const QString& folder)
{
    const QString path = QDir(folder).filePath(u"tahoma.ttf"_s);
    if (QFile::exists(path))
        QFontDatabase::addApplicationFont(path); // -1 (unreadable) leaves the fall-back
}

} // namespace

bool hasTahoma(const QString& folder)
{
    if (QFontDatabase::families().contains(Tahoma))
        return true;
    loadTahoma(folder);
    return QFontDatabase::families().contains(Tahoma);
}

QFont designFont(const QString& folder)
{
    if (hasTahoma(folder))
        return QFont(Tahoma);
    if (QFontDatabase::families().contains(u"Liberation Sans"_s))
        return QFont(u"Liberation Sans"_s);
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

} // namespace rt
