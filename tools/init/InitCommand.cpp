#include "Commands.h"

#include <QTextStream>

namespace admin {

int init(const QStringList&)
{
    QTextStream(stderr) << QStringLiteral("not available yet\n");
    return 1;
}

} // namespace admin
