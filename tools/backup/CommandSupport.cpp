#include "CommandSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace admin::support {

void printTables(const QString& heading, const std::vector<std::pair<QString, qlonglong>>& tables)
{
    QTextStream out(stdout);
    qlonglong total = 0;
    qsizetype width = 7;
    for (const auto& [table, rows] : tables) {
        width = std::max(width, table.size());
        total += rows;
    }
    const qsizetype digits = std::max<qsizetype>(5, QString::number(total).size());
    auto line = [&](const QString& name, const QString& rows) {
        out << u"  "_s << name.leftJustified(width) << u"  "_s << rows.rightJustified(digits) << u'\n';
    };
    out << heading << u'\n';
    line(u"Таблица"_s, u"Строк"_s);
    for (const auto& [table, rows] : tables)
        line(table, QString::number(rows));
    line(u"Всего"_s, QString::number(total));
}

} // namespace admin::support
