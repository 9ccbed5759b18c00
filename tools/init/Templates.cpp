#include "Templates.h"

#include "runtime/core/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace admin {

QStringList installWorkingFiles(const QString& dir)
{
    QStringList kept;
    // The built-in files are the build's one list of them (TALVEN_WORKING_FILES).
    const QStringList names = QDir(u":/templates"_s).entryList(QDir::Files, QDir::Name);
    if (names.isEmpty())
        throw rt::IoError(u"Файлы рабочей папки не встроены в программу"_s);
    for (const QString& name : names) {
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
