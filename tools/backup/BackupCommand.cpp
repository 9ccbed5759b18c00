#include "Commands.h"

#include <QTextStream>

namespace admin {

int backup(const QStringList&)
{
    QTextStream(stderr) << QStringLiteral("not available yet\n");
    return 1;
}

int restore(const QStringList&)
{
    QTextStream(stderr) << QStringLiteral("not available yet\n");
    return 1;
}

} // namespace admin
