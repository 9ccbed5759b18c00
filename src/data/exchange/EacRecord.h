#pragma once

// One organisation of the register as an EAC-CPF 2.0 authority record
// (namespace https://archivists.org/ns/eac/v2).

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace exchange {

struct FormerName {
    QString name;
    QString from; // as entered in the register: a year, a date or any text
    QString to;
};

// Another organisation of the register this one is linked to.
struct RelatedOrganisation {
    enum Kind { Predecessor, Successor };
    Kind kind;
    QString code;
    QString name;
};

// A change of the organisation the register's change log holds: one stored
// change of one user at one moment, whatever the number of its fields.
struct MaintenanceEvent {
    enum Type { Created, Updated, Deleted };
    Type type = Updated;
    QString agent;       // the user's login name
    QDateTime when;      // local time, as logged
    QString description; // "Изменено: Наименование, Адрес"
};

struct EacOrganisation {
    qlonglong id = 0;
    QString code;
    QString name;
    QString address;
    QString archiveAddress;
    QString dateOfOrigin; // yyyy-mm-dd as stored
    QString branch;       // "01 Промышленность"
    QString subbranch;    // "01.02 Машиностроение"
    QString supervisor;
    QString profile;
    QString ownership;
    QString history; // several lines
    QList<FormerName> formerNames;
    QList<RelatedOrganisation> related;
    QList<MaintenanceEvent> changes; // logged changes, oldest first
};

struct RecordSource {
    QString agencyName; // who keeps the records
    QDateTime written;  // the time of the maintenance event
};

// The record's id: the organisation's code, or "org-<id>" when it has none.
QString recordId(const EacOrganisation& org);

// A date or year as the register holds it, in ISO 8601 ("1951", "1951-03-15"),
// or empty when the text is not one.
QString standardDate(const QString& entered);

QByteArray eacRecord(const EacOrganisation& org, const RecordSource& source);

} // namespace exchange
