#pragma once

#include <QStringList>

// The administrator's commands (DB: a file or a postgresql:// URI). Each takes its own arguments (after the
// command word), prints its errors to stderr and returns the exit code.
namespace admin {

int init(const QStringList& args);           // init DIR
int demo(const QStringList& args);           // demo DIR [--organisations N]
int backup(const QStringList& args);         // backup DB FILE
int restore(const QStringList& args);        // restore [--dry-run] FILE DB
int upgrade(const QStringList& args);        // upgrade DB
int history(const QStringList& args);        // history DB [CODE]
int copy(const QStringList& args);           // copy SOURCE TARGET
int exportRegister(const QStringList& args); // export [--agency NAME] DB FILE.zip|FILE.xlsx
int importRegister(const QStringList& args); // import [--dry-run] DB FILE.xlsx|RECORDS.zip|FOLDER

} // namespace admin
