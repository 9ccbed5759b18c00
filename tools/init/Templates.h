#pragma once

#include <QString>
#include <QStringList>

namespace admin {

// Puts the report templates list.xlsx and summary.xlsx (built into the tool)
// into dir; a file of that name already there is kept as it is. Returns the
// paths that were kept. Throws rt::IoError when a file cannot be written.
QStringList installTemplates(const QString& dir);

} // namespace admin
