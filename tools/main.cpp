#include "Commands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

int usage()
{
    QTextStream(stderr) << u"usage: talven-admin init DIR\n"
                           u"       talven-admin demo DIR [--organisations N]\n"
                           u"       talven-admin backup DB FILE\n"
                           u"       talven-admin restore [--dry-run] FILE DB\n"
                           u"       talven-admin copy SOURCE TARGET\n"
                           u"       talven-admin upgrade DB\n"
                           u"       talven-admin history DB [CODE]\n"
                           u"       talven-admin export [--agency NAME] DB FILE.zip|FILE.xlsx\n"
                           u"       talven-admin import [--dry-run] DB FILE.xlsx|RECORDS.zip|FOLDER\n"
                           u"(DB, SOURCE, TARGET: a register file or postgresql://...)\n"_s;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == u"init")
        return admin::init(args);
    if (command == u"demo")
        return admin::demo(args);
    if (command == u"backup")
        return admin::backup(args);
    if (command == u"restore")
        return admin::restore(args);
    if (command == u"copy")
        return admin::copy(args);
    if (command == u"upgrade")
        return admin::upgrade(args);
    if (command == u"history")
        return admin::history(args);
    if (command == u"export")
        return admin::exportRegister(args);
    if (command == u"import")
        return admin::importRegister(args);
    return usage();
}
