#include "Templates.h"

#include "runtime/core/Error.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace admin {

QStringList installTemplates(const QString& dir)
{
    QStringList kept;
    for (const QString& name : {u"list.xlsx"_s, u"summary.xlsx"_s}) {
        QFile source(u":/templates/"_s + name);
        if (!source.open(QIODevice::ReadOnly))
            throw rt::IoError(u"Шаблон %1 не встроен в программу"_s.arg(name));
        const QByteArray bytes = source.readAll();
        const QString path = QDir(dir).filePath(name);
        QFile target(path);
        // NewOnly: a template the user already has (perhaps their own design) stays.
        if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (target.exists()) {
                kept << path;
                continue;
            }
            throw rt::IoError(u"Не удается записать файл %1: %2"_s.arg(QDir::toNativeSeparators(path),
                                                                       target.errorString()));
        }
        if (target.write(bytes) != bytes.size() || !target.flush()) {
            const QString error = target.errorString();
            target.close();
            QFile::remove(path);
            throw rt::IoError(
                u"Не удается записать файл %1: %2"_s.arg(QDir::toNativeSeparators(path), error));
        }
    }
    return kept;
}

} // namespace admin
