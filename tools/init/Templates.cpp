#include "Templates.h"

#include "runtime/core/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace admin {

QStringList workingFileNames()
{
    return {u"talven.ini"_s, u"cities.dat"_s, u"regions.dat"_s, u"list.xlsx"_s, u"summary.xlsx"_s};
}

QStringList installWorkingFiles(const QString& dir)
{
    QStringList kept;
    for (const QString& name : workingFileNames()) {
        QFile source(u":/templates/"_s + name);
        if (!source.open(QIODevice::ReadOnly))
            throw rt::IoError(u"Файл %1 не встроен в программу"_s.arg(name));
        const QByteArray bytes = source.readAll();
        const QString path = QDir(dir).filePath(name);
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            kept << path;
            continue;
        }
        QSaveFile target(path);
        if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit())
            throw rt::IoError(u"Не удается записать файл %1: %2"_s.arg(QDir::toNativeSeparators(path),
                                                                       target.errorString()));
    }
    return kept;
}

} // namespace admin
