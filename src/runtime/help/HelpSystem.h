#pragma once

#include <QString>
#include <QStringList>

class QApplication;
class QObject;
class QWidget;

namespace rt {

class HelpManager;

// A help viewer registered with the help system: the system asks it what it
// understands and has it show what the program asks for.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual QString viewerName() const = 0;
    // How many matches the viewer has for a keyword (0: none).
    virtual int understandsKeyword(const QString& keyword) = 0;
    virtual QStringList helpStrings(const QString& keyword) = 0;
    virtual bool canShowTableOfContents() = 0;
    virtual void showTableOfContents() = 0;
    virtual void showHelp(const QString& keyword) = 0;
    // Keeps the number the help system gave the viewer at registration.
    virtual void notifyId(int viewerId) = 0;
    virtual bool understandsTopic(const QString& topic) = 0;
    virtual void displayTopic(const QString& topic) = 0;
    virtual bool understandsContext(int context, const QString& helpFile) = 0;
    virtual void displayHelpByContext(int context, const QString& helpFile) = 0;
    // Closes what the viewer shows; the viewer stays registered.
    virtual void softShutDown() = 0;
    // The help system ends: the viewer lets go of it.
    virtual void shutDown() = 0;
};

// What registration hands the viewer: the help system as the viewer sees it.
class HelpManager {
public:
    virtual ~HelpManager() = default;
    // The help file of the current request (the application's, unless a
    // request named another).
    virtual QString currentHelpFile() const = 0;
    // The window that asked for help.
    virtual QWidget* helpOwner() const = 0;
    // Takes the viewer of this number off the help system.
    virtual void release(int viewerId) = 0;
};

// The program's help system: the application's help file, the registered
// viewers, and help by context number, keyword, topic or contents. F1 in any
// window asks for the context number of the focused control or of the nearest
// enclosing control that has one (rt::setHelpContext); a window's own F1
// shortcut, when it has one, takes the key first.
class HelpSystem {
public:
    static void setHelpFile(const QString& path);
    static QString helpFile();

    // Registers a viewer; returns the manager it keeps (the system owns it).
    static HelpManager* registerViewer(HelpViewer* viewer);
    static int viewerCount();

    // Help for a context number, asked by owner; false when no viewer took it.
    static bool contextHelp(QWidget* owner, int context);
    static bool keywordHelp(QWidget* owner, const QString& keyword);
    static bool topicHelp(QWidget* owner, const QString& topic);
    static bool showTableOfContents(QWidget* owner);
    // The help request of the F1 key for a widget: its nearest context number.
    static bool f1Help(QWidget* focus);

    // Watches the application's keys for F1 (once).
    static void installF1(QApplication* app);
    // Shuts every registered viewer down and forgets them.
    static void shutDown();
};

} // namespace rt
