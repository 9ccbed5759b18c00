#pragma once

#include <QString>
#include <QStringList>

namespace admin {

// The files of a working folder besides the register, as the package ships
// them (built into the tool, the same files as in share/talven/): the settings
// talven.ini, the address lists cities.dat and regions.dat, and the report
// templates list.xlsx and summary.xlsx.
QStringList workingFileNames();

// Puts those files into dir; a file of that name already there (perhaps the
// user's own) is kept as it is. Returns the paths that were kept. Throws
// rt::IoError when a file cannot be written; a file is never left half written.
QStringList installWorkingFiles(const QString& dir);

} // namespace admin
