#pragma once

// The register's organisations as a zip of EAC-CPF records, one file per
// organisation named after its record id.

#include <QList>
#include <QString>

namespace rt {
class Connection;
class Progress;
} // namespace rt

namespace exchange {

struct EacExportOptions {
    QString agencyName;   // empty: DefaultAgencyName
    QList<qlonglong> ids; // the organisations in this order; empty: all by id
    rt::Progress* progress = nullptr;
};

inline const QString DefaultAgencyName = QStringLiteral("Отдел комплектования архива");

// Writes the archive atomically at path; returns the number of records.
int exportEacArchive(rt::Connection& db, const QString& path, const EacExportOptions& options = {});

} // namespace exchange
