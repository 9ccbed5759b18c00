#pragma once

#include <QByteArray>
#include <QString>

namespace admin {

// The outcome of checking a script against its checksum file.
struct ChecksumCheck {
    QString note; // one line for the summary: checked, or not there
};

// Checks a script file against its checksum file (the script's name
// with ".sha256", as a backup writes it; lines in the form of sha256sum).
// A script without one passes unchecked. Throws ScriptProblem when the file
// cannot be read, holds no checksum for the script, or the checksum differs,
// and rt::IoError when the script cannot be read.
ChecksumCheck checkChecksum(const QString& script);

} // namespace admin
