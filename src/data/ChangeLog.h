#pragma once

#include "runtime/db/RowWrite.h"
#include "runtime/sqlite/Sqlite.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The change log: one entry per field of every row of the register stored or
// deleted, written in the transaction of the change itself. It lives in a
// table of its own that a new register has and talven-admin upgrade adds to
// an older one; without it nothing is logged.
namespace data {

// The name of the log's table.
QString changeLogTable();
// Makes the log's table and its index (inside the caller's transaction when
// there is one). Throws rt::DbError, for example when it exists already.
void createChangeLog(rt::Connection& db);
bool hasChangeLog(rt::Connection& db);

// The register's tables whose changes are logged.
QStringList loggedTables();
// A table and a field for the user: the field's label as the card shows it
// (the column's name when it has none), the table's title.
QString fieldLabel(const QString& table, const QString& column);
QString tableTitle(const QString& table);

enum class ChangeKind { Insert = 1, Update = 2, Delete = 3 };

struct ChangeEntry {
    qlonglong id = 0;
    QString when; // local time, yyyy-MM-dd HH:mm:ss
    QString user;
    QString role; // the database role on a server, else empty
    QVariant orgId;
    QString orgCode;
    QString orgName;
    QString table;
    QVariant rowId;
    ChangeKind kind = ChangeKind::Update;
    QString field; // the column
    QString label;
    QVariant oldValue; // text, or NULL for empty
    QVariant newValue;
};

// A value as the log keeps it: NULL stays NULL, anything else becomes text.
QVariant loggedValue(const QVariant& value);
// A logged value for the user: the text, or "" for an empty one.
QString shownValue(const QVariant& logged);
// A logged value of a table's field as the card shows it: a date (stored as
// yyyy-mm-dd) as dd.mm.yyyy, a code of a code list as its text; anything else,
// and a value that is no such date or code, as shownValue() gives it.
QString displayedValue(const QString& table, const QString& field, const QVariant& logged);

// Writes the entries. As a dataset's observer it logs the rows the dataset
// writes; the data module's own statements report their rows through
// logWrite() and logRowsDeleting(), inside their transaction.
class ChangeLog : public rt::RowWriteObserver {
public:
    explicit ChangeLog(rt::Connection& db) : db_(db) {}

    void rowWritten(rt::Connection& connection, const rt::Dataset& dataset,
                    const rt::RowWrite& write) override;
    // One entry per field the write changed: every non-empty field of a row
    // inserted or deleted, every field of a changed row whose value differs.
    void logWrite(const rt::RowWrite& write);
    // Logs the deletion of the rows of table whose column equals value: call
    // it just before the DELETE, in the same transaction.
    void logRowsDeleting(const QString& table, const QString& column, const QVariant& value);
    // A row as stored now (keyed by id), to log what a statement does to it:
    // logSince() reads it again and logs the insert, change or deletion.
    struct Snapshot {
        QString table;
        QVariant key;
        QStringList columns;
        QVariantList values; // empty when the row was not stored
    };
    Snapshot snapshot(const QString& table, const QVariant& key);
    void logSince(const Snapshot& before);
    // Logs as inserted the rows of table with ids from..to that a writer of
    // many rows (the import) has just stored, one entry a non-empty field of
    // columns, read back by one statement in one pass over the rows. The
    // columns hold no
    // real numbers (their text would differ by engine): log those with
    // logWrite().
    void logInserted(const QString& table, const QStringList& columns, qlonglong from, qlonglong to);

    // The login name of the desktop session.
    static QString loginName();

private:
    QString role();
    const QString& user();

    rt::Connection& db_;
    std::optional<QString> role_;
    std::optional<QString> user_;
    // Prepared once: a post writes its entries with them.
    std::optional<rt::Statement> insert_;
    std::optional<rt::Statement> org_;
};

// Which entries to read; empty parts do not restrict.
struct ChangeFilter {
    QVariant orgId;
    QString orgCode;
    QString table; // with field: one field of one table
    QString field;
    QDate from;
    QDate to; // inclusive
};

// A field the log has entries of.
struct LoggedField {
    QString table;
    QString field;
    QString label;
};

// The entries that pass the filter, newest first.
QList<ChangeEntry> readChanges(rt::Connection& db, const ChangeFilter& filter);
// The fields the log has entries of (for a filter's list), of one
// organisation when orgId is valid, in the order of their labels.
QList<LoggedField> loggedFields(rt::Connection& db, const QVariant& orgId = {});

// Stores the entry's old value back into its row (the change is logged as
// any other). Throws rt::Error when the row is no longer stored.
void revertChange(rt::Connection& db, ChangeLog& log, const ChangeEntry& entry);

// An organisation deleted from the register, as its last deletion left it.
struct DeletedOrganisation {
    qlonglong orgId = 0;
    QString code;
    QString name;
    QString when;
};
QList<DeletedOrganisation> deletedOrganisations(rt::Connection& db);
// Stores the organisation again under its own id, with the values its
// deletion logged, and the detail rows deleted with it; logged as inserts.
// Throws rt::Error when no deletion is logged or the id is in use again.
void restoreOrganisation(rt::Connection& db, ChangeLog& log, qlonglong orgId);

} // namespace data
