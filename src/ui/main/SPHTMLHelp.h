#pragma once

#include "runtime/help/HelpSystem.h"

// The help adapter: plugs the program's help reader (the help window of the
// runtime, reading the compiled help file) into the runtime's help system, so
// that every help request opens the help file at a numbered topic.
class TSPHelpViewer final : public rt::HelpViewer {
public:
    QString viewerName() const override;
    int understandsKeyword(const QString& keyword) override;
    QStringList helpStrings(const QString& keyword) override;
    bool canShowTableOfContents() override;
    void showTableOfContents() override;
    void showHelp(const QString& keyword) override;
    void notifyId(int viewerId) override;
    bool understandsTopic(const QString& topic) override;
    void displayTopic(const QString& topic) override;
    bool understandsContext(int context, const QString& helpFile) override;
    void displayHelpByContext(int context, const QString& helpFile) override;
    void softShutDown() override;
    void shutDown() override;

    // The help file for a request naming H (possibly empty): H, or the help
    // manager's current file, or the application's; empty when no such file exists.
    QString HelpFile(const QString& name) const;

    rt::HelpManager* HelpManager = nullptr;
    int ViewerID = 0;
};

// The adapter's viewer while it is registered, else null.
extern TSPHelpViewer* SPHelpViewer;

// Start-up of the adapter, before any window exists: registers the viewer and
// lets F1 ask for help in every window.
void SPHTMLHelpStartUp();
// Shut-down when the program ends: closes the help window and lets go of the
// help system.
void SPHTMLHelpShutDown();

// The help file of a program file: its own path with the extension ".chm";
// when there is none, the file of that name in the installed data folder,
// ../share/talven/ from the program's folder, if that one exists.
QString ProgramHelpFile(const QString& programPath);
