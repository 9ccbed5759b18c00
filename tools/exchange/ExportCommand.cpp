#include "Commands.h"
#include "backup/CommandSupport.h"

#include "data/exchange/EacExport.h"
#include "data/exchange/RegisterWorkbook.h"
#include "runtime/core/Error.h"
#include "runtime/sqlite/Sqlite.h"

#include <QFileInfo>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace admin {

int exportRegister(const QStringList& args)
{
    QStringList rest = args;
    QString agency;
    const qsizetype flag = rest.indexOf(u"--agency"_s);
    if (flag >= 0) {
        if (flag + 1 >= rest.size())
            return support::usage(u"export [--agency NAME] DB FILE.zip|FILE.xlsx"_s);
        agency = rest.takeAt(flag + 1);
        rest.removeAt(flag);
    }
    if (rest.size() != 2)
        return support::usage(u"export [--agency NAME] DB FILE.zip|FILE.xlsx"_s);
    const QString target = rest[1];
    const QString suffix = QFileInfo(target).suffix().toLower();
    if (suffix != u"zip"_s && suffix != u"xlsx"_s) {
        QTextStream(stderr)
            << u"%1: выгрузка возможна в файл .zip (записи EAC-CPF) или .xlsx (книга)\n"_s.arg(target);
        return 2;
    }
    try {
        rt::Connection db;
        support::openExisting(db, rest[0]);
        if (suffix == u"xlsx"_s) {
            const int organisations = exchange::exportRegisterWorkbook(db, target);
            QTextStream(stdout) << u"Организаций в книге: %1\n"_s.arg(organisations);
            return 0;
        }
        exchange::EacExportOptions options;
        options.agencyName = agency;
        const int records = exchange::exportEacArchive(db, target, options);
        QTextStream(stdout) << u"Записей EAC-CPF: %1\n"_s.arg(records);
        return 0;
    } catch (const rt::Error& e) {
        return support::printError(e);
    }
}

} // namespace admin
