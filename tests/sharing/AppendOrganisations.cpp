// Another program on the register: in the working directory given, appends
// organisations to one sub-branch (or branches to one branch) as the new
// organisation command and "Сохранить" do, as fast as it can.
//   sharing_append DIR orgs|branches COUNT
#include "data/DBModUnit.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    QDir::setCurrent(args[1]);
    const bool branches = args[2] == u"branches";
    const int count = args[3].toInt();
    TDBModData::ConnectFailedDelayMs = 0;
    TDBModData mod;
    if (mod.ConnectFailed)
        return 3;
    try {
        for (int i = 0; i < count; ++i) {
            if (branches) {
                mod.AddBranch(u"Подотрасль %1"_s.arg(i), 1);
                continue;
            }
            mod.NewOrganisation(1, 2, u"01.01"_s);
            mod.myOrgs->setValue(u"shortname"_s, u"Организация %1 из %2"_s.arg(i).arg(app.applicationPid()));
            mod.myOrgs->post();
        }
    } catch (const rt::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
