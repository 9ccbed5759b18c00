#pragma once

// Internal: helpers shared by the dataset's source files.

#include "runtime/db/RowStore.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace rt::dsdetail {

using rows::Cell;

// Whether two values are the same value of the same storage class.
bool identical(const QVariant& a, const QVariant& b);
// The text a value is written as (dates in the stored forms).
QString storedText(const QVariant& v);
// A value as a cell; bytes holds text or blob bytes the cell points at.
Cell cellOf(const QVariant& v, QByteArray& bytes);

[[noreturn]] void notOpen();
// A row read again by its key came with other columns than the list's: the
// table was changed (another program's upgrade) while the list was open.
[[noreturn]] void columnsChanged();

} // namespace rt::dsdetail
