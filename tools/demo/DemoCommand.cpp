#include "Commands.h"
#include "DemoData.h"
#include "init/NewDatabase.h"
#include "init/Templates.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace admin {

namespace {

// The largest register the demo makes: well within the 16-bit numbering of
// every sub-branch.
constexpr int MaxOrganisations = 1'000'000;

int usage()
{
    QTextStream(stderr) << u"usage: talven-admin demo DIR [--organisations N]\n"_s;
    return 2;
}

} // namespace

int demo(const QStringList& args)
{
    QString dir;
    demodata::Options options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString count;
        if (a == u"--organisations") {
            if (++i >= args.size())
                return usage();
            count = args[i];
        } else if (a.startsWith(u"--organisations="_s)) {
            count = a.mid(16);
        } else if (dir.isEmpty() && !a.startsWith(u"--"_s)) {
            dir = a;
            continue;
        } else {
            return usage();
        }
        bool ok = false;
        options.organisations = count.toInt(&ok);
        if (!ok || options.organisations < 0 || options.organisations > MaxOrganisations) {
            QTextStream(stderr)
                << u"Число организаций должно быть от 0 до %1: %2\n"_s.arg(MaxOrganisations).arg(count);
            return 2;
        }
    }
    if (dir.isEmpty())
        return usage();

    QTextStream out(stdout);
    try {
        QElapsedTimer timer;
        timer.start();
        demodata::Counts counts;
        const QString path =
            createDatabase(dir, [&](rt::Connection& db) { counts = demodata::fill(db, options); });
        // The path goes in last: a "%" in it must not be taken for a placeholder.
        out << u"Создана демонстрационная база данных (%1 с): "_s.arg(double(timer.elapsed()) / 1000.0, 0,
                                                                      'f', 1)
            << QDir::toNativeSeparators(path) << u'\n'
            << u"отраслей %1, подотраслей %2, кураторов %3, организаций %4, строк документов %5, утрат %6, "
               u"проверок %7, семинаров %8, переименований %9\n"_s.arg(counts.branches)
                   .arg(counts.subBranches)
                   .arg(counts.supervisors)
                   .arg(counts.organisations)
                   .arg(counts.documents)
                   .arg(counts.losses)
                   .arg(counts.checks)
                   .arg(counts.seminars)
                   .arg(counts.renamings);

        for (const QString& kept : installWorkingFiles(dir))
            out << u"Файл %1 уже есть и оставлен без изменений\n"_s.arg(QDir::toNativeSeparators(kept));
        return 0;
    } catch (const rt::Error& e) {
        QTextStream(stderr) << e.message() << u'\n';
        return 1;
    }
}

} // namespace admin
