#pragma once

#include <QString>
#include <QStringList>

namespace admin {

// Puts the files of a working folder besides the register into dir, as the
// package ships them: built into the tool from the build's one list of them
// (talven.ini, cities.dat, regions.dat, list.xlsx, summary.xlsx, the same files
// as in share/talven/). A file of that name already there (perhaps the user's
// own) is kept as it is. Returns the paths that were kept. Throws rt::IoError
// when a file cannot be written; a file is never left half written.
QStringList installWorkingFiles(const QString& dir);

} // namespace admin
