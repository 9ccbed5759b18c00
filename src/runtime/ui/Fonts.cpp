#include "runtime/ui/Fonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace rt {

namespace {

const QString Tahoma = u"Tahoma"_s;

// Loads the Tahoma files of folder (the regular and the bold face).
void loadTahoma(const QString& folder)
{
    for (const QString& file : {u"tahoma.ttf"_s, u"tahomabd.ttf"_s}) {
        const QString path = QDir(folder).filePath(file);
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path); // -1 (unreadable) leaves the fall-back
    }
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
