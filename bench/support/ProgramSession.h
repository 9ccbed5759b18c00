#pragma once

// The whole program on a demo register: the register made by the
// administrator's tool in a temporary working directory, the start-up order
// run on it and the main window shown with the list open. Any dialog the
// program asks is answered by nobody: the script records it, so a benchmark
// sees it as a failure instead of waiting.

#include "app/startup/Program.h"
#include "reports/DBMod.h"
#include "runtime/ui/Dialogs.h"
#include "ui/main/Main.h"

#include "support/DemoRegister.h"

#include <QCoreApplication>
#include <QDir>
#include <QSize>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace bench {

class ProgramSession {
public:
    // windowSize: the main window's size (empty: its design size).
    ProgramSession(const QString& adminPath, int organisations, QSize windowSize = {})
    {
        makeDemoRegister(adminPath, dir_.path(), organisations);
        QDir::setCurrent(dir_.path());
        TDBMod::ConnectFailedDelayMs = 0;
        program_ = std::make_unique<Program>();
        if (windowSize.isValid())
            MainFrm->resize(windowSize);
        MainFrm->show();
        QCoreApplication::processEvents();
        if (!MainFrm->filterParts() || DBMod->myOrgs->recordCount() != organisations) {
            std::fprintf(stderr, "the main window did not open the list\n");
            std::exit(1);
        }
    }
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    rt::DialogScript script;

private:
    QTemporaryDir dir_;
    std::unique_ptr<Program> program_;
};

} // namespace bench
