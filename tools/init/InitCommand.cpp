#include "Commands.h"
#include "NewDatabase.h"
#include "Templates.h"
#include "demo/DemoData.h"

#include <QDir>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace admin {

int init(const QStringList& args)
{
    QTextStream err(stderr);
    if (args.size() != 1 || args.first().isEmpty()) {
        err << u"usage: talven-admin init DIR\n"_s;
        return 2;
    }
    try {
        const QString path = createDatabase(args.first(), demodata::addClassifier);
        QTextStream out(stdout);
        out << u"Создана пустая база данных %1\n"_s.arg(QDir::toNativeSeparators(path));
        for (const QString& kept : installWorkingFiles(args.first()))
            out << u"Файл %1 уже есть и оставлен без изменений\n"_s.arg(QDir::toNativeSeparators(kept));
        return 0;
    } catch (const rt::Error& e) {
        err << e.message() << u'\n';
        return 1;
    }
}

} // namespace admin
