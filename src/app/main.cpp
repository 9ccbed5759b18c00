#include "app/startup/Program.h"
#include "app/startup/WorkDirChoice.h"
#include "runtime/ui/Dialogs.h"
#include "ui/common/Command.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The menu entry's name: the desktop ties the program's windows to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.talven.Talven"));
    // The standard dialogs' own buttons and texts in Russian, like the rest of
    // the program, whatever the desktop's language.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    // Started from the desktop menu, the program first moves to its working
    // folder; from a shell it works in the current directory. Either way the
    // start-up order below begins in the folder it works in.
    if (QApplication::arguments().contains(QStringLiteral("--desktop"))) {
        // The caption of an error shown here, as the start-up order sets it later.
        rt::Dialogs::setApplicationTitle(QStringLiteral("Тальвен"));
        bool entered = false;
        if (!ui::runCommand(nullptr,
                            [&] { entered = app::enterDesktopWorkDir(app::DesktopStart::defaults()); }))
            return 1;
        if (!entered)
            return 0;
    }
    Program program;
    return program.run();
}
