#pragma once

#include <QString>

namespace rt {

// The Russian text of a system error code (errno) that a user can meet when a
// file is read or written (a full disk, no permission, a read-only file
// system...), written to follow a colon ("Не удается записать файл X: на
// диске не хватает места"); the system's own text for the other codes.
QString systemErrorText(int error);

} // namespace rt
