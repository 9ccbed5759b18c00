#pragma once

// The program's long-lived objects, created in their start-up order and
// destroyed at the end: the main window, the data module and the dialogs.
// Each is a single global instance (MainFrm, DBMod, BranchFrm, ...) that
// lives as long as the Program object. Needs a QApplication; the files are
// looked up in the current working directory.
class Program {
public:
    // Takes CurrentYear before any window exists, sets the application's
    // title and creates the objects.
    Program();
    // Destroys them (the windows before the data module they show) and
    // clears the globals.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Shows the main window and runs the event loop until it is closed.
    int run();
};
