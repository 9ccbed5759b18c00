// The whole register as a workbook for other systems and for people: one
// sheet a table, the first row the column names, values as stored. Ids stay
// inside the register: an organisation is named by its code, a branch by its
// code text ("01", "01.02"), a supervisor by name.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace rt {
class Connection;
class Progress;
} // namespace rt

namespace exchange {

// The sheets in the order written, named after the tables.
QStringList registerSheetNames();

// A sheet as the export reads it: the query giving its columns' values in
// the order of their titles, and which of them are dates (yyyy-mm-dd text
// written as a date) and branch ids (written as code texts).
struct RegisterSheetQuery {
    QString name;
    QStringList columns;
    QString select;
    QList<int> dateColumns; // 0-based
    QList<int> branchColumns;
};
QList<RegisterSheetQuery> registerSheetQueries();

// Writes the workbook atomically at path; returns the number of organisations.
int exportRegisterWorkbook(rt::Connection& db, const QString& path, rt::Progress* progress = nullptr);

} // namespace exchange
