// The whole register as a workbook for other systems and for people: one
// sheet a table, the first row the column names, values as stored. Ids stay
// inside the register: an organisation is named by its code, a branch by its
// code text ("01", "01.02"), a supervisor by name.
#pragma once

#include <QString>
#include <QStringList>

namespace rt {
class Connection;
class Progress;
} // namespace rt

namespace exchange {

// The sheets in the order written, named after the tables.
QStringList registerSheetNames();

// Writes the workbook atomically at path; returns the number of organisations.
int exportRegisterWorkbook(rt::Connection& db, const QString& path, rt::Progress* progress = nullptr);

} // namespace exchange
