#pragma once

#include <QString>

// Where the program works when it is started from the desktop menu
// (`talven --desktop`): the folder chosen last time, kept in
// ~/.config/talven/talven.conf. Started from a shell, the program works in
// the current directory and none of this runs.
namespace app {

// The file that keeps the folder chosen last.
QString workDirSettingsPath();
// The folder kept there (empty when none is).
QString rememberedWorkDir(const QString& settingsPath);
// Keeps dir there. Throws rt::IoError when the file cannot be written.
void rememberWorkDir(const QString& settingsPath, const QString& dir);

// Whether dir holds a register (talvendata.sdb).
bool holdsRegister(const QString& dir);

// What a start from the menu does with the remembered folder: work in it
// when it holds a register, otherwise ask, proposing a folder and saying why.
struct WorkDirStart {
    enum class Kind { Use, Ask };
    Kind kind = Kind::Ask;
    QString dir;    // Use: the folder; Ask: the folder proposed
    QString notice; // Ask: what the dialog says first
};
WorkDirStart workDirAtStart(const QString& remembered, const QString& home);

// The folder proposed on a first start: ~/Тальвен.
QString defaultWorkDir(const QString& home);

// Makes a working folder with the administrator's tool (`talven-admin init
// DIR`). Throws rt::IoError with the tool's own message when it fails.
void createWorkDir(const QString& dir, const QString& adminTool);

// What the start from the menu works with; defaults() for the real program.
struct DesktopStart {
    QString settingsPath;
    QString home;
    QString adminTool; // talven-admin, beside the program
    static DesktopStart defaults();
};

// The whole start from the menu: takes the remembered folder or asks for one
// (creating it on request), keeps the choice and makes it the current
// directory. False when the user gave up; the program then ends.
bool enterDesktopWorkDir(const DesktopStart& start);

} // namespace app
