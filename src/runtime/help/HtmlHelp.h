#pragma once

#include <QString>
#include <QVariant>

class QWidget;

namespace rt::help {

class HelpWindow;

// The commands of the help reader, numbered as the system help function of
// the desktop the program first ran on numbers them.
enum class HelpCommand {
    DisplayTopic = 0, // file "::/" topic
    DisplayToc = 1,
    DisplayIndex = 2, // argument: the keyword
    HelpContext = 15, // argument: the context number
    CloseAll = 18,
};

// Shows the help file in the one help window: opens the window or brings it
// to the front, at what the command asks. The window belongs to no program
// window; it stays usable beside the window that asked (owner), modal or not.
// A file that cannot be read shows one warning to the owner and nothing else.
// Returns the help window, or null (CloseAll, or the file could not be read).
HelpWindow* htmlHelp(QWidget* owner, const QString& file, HelpCommand command, const QVariant& argument = {});

// The help window while it exists, else null.
HelpWindow* helpWindow();

} // namespace rt::help
