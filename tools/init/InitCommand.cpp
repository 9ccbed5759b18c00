#include "Commands.h"
#include "NewDatabase.h"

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
        const QString path = createDatabase(args.first());
        QTextStream(stdout) << u"Создана пустая база данных %1\n"_s.arg(QDir::toNativeSeparators(path));
        return 0;
    } catch (const rt::Error& e) {
        err << e.message() << u'\n';
        return 1;
    }
}

} // namespace admin
