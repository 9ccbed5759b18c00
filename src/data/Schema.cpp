#include "data/Schema.h"

#include "data/NameRules.h"

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace data {

namespace {

// Keys are AUTOINCREMENT so that an id is never given out twice: deleting an
// organisation leaves its detail rows in place, and a reused id would hand the
// deleted organisation's documents, losses and checks to a new one.
//
// Years are INTEGER, dates DATE (stored as yyyy-mm-dd text), and the columns
// only shown and edited in grid cells TEXT, holding whatever was typed. No
// NOT NULL, CHECK or DEFAULT: the program posts partial rows and the card, not
// the database, checks the required fields.
//
// Column order matters where the program reads by position: supervisors.name
// is second, documents.doctype third, and every detail table starts with its
// own key id and then org_id.
const char* const Statements[] = {
    R"(CREATE TABLE organisations (
        id %KEY%,
        branch INTEGER,
        subbranch INTEGER,
        num INTEGER,
        code TEXT,
        shortname TEXT,
        address TEXT,
        date_of_origin DATE,
        ownership INTEGER,
        profile INTEGER,
        form_recieve INTEGER,
        director TEXT,
        vicedirector TEXT,
        arch_responsible TEXT,
        notes TEXT,
        doctypes INTEGER,
        kurator_id INTEGER,
        nextcheck DATE,
        arch_address TEXT,
        arch_area %REAL%,
        arch_fondcount INTEGER,
        arch_workload INTEGER,
        arch_staff INTEGER,
        date_regulation INTEGER,
        date_komission INTEGER,
        date_instruction INTEGER,
        date_nomenclature INTEGER,
        date_description INTEGER,
        year_description_ls INTEGER,
        date_movement INTEGER,
        year_transfer_ls INTEGER,
        store_years INTEGER,
        storage INTEGER,
        heating INTEGER,
        stellage INTEGER,
        boards INTEGER,
        fire_signals INTEGER,
        intr_signals INTEGER,
        reading_hall INTEGER,
        th_regime INTEGER,
        hist_refer TEXT
    ))",
    R"(CREATE TABLE documents (
        id %KEY%,
        org_id INTEGER,
        doctype INTEGER,
        total INTEGER,
        date_s INTEGER,
        date_e INTEGER,
        epmk_total INTEGER,
        epmk_date_s INTEGER,
        epmk_date_e INTEGER,
        stored_overdue INTEGER,
        units_per_year INTEGER
    ))",
    R"(CREATE TABLE losses (
        id %KEY%,
        org_id INTEGER,
        "count" INTEGER,
        date1 TEXT,
        date2 TEXT,
        caption TEXT,
        reason TEXT,
        "action" TEXT
    ))",
    R"(CREATE TABLE events (
        id %KEY%,
        org_id INTEGER,
        "type" INTEGER,
        "date" DATE,
        result INTEGER,
        due TEXT,
        executive TEXT,
        recommendation TEXT
    ))",
    R"(CREATE TABLE seminars (
        id %KEY%,
        org_id INTEGER,
        "date" TEXT,
        topic TEXT,
        person TEXT
    ))",
    R"(CREATE TABLE names (
        id %KEY%,
        org_id INTEGER,
        fullname TEXT,
        date_s TEXT,
        date_e TEXT
    ))",
    R"(CREATE TABLE supervisors (
        id %KEY%,
        name TEXT,
        position TEXT
    ))",
    R"(CREATE TABLE branches (
        id %KEY%,
        title TEXT,
        code INTEGER,
        parent_id INTEGER
    ))",
    "CREATE INDEX organisations_branch ON organisations (branch)",
    "CREATE INDEX organisations_subbranch ON organisations (subbranch)",
    "CREATE INDEX documents_org_id ON documents (org_id)",
    "CREATE INDEX losses_org_id ON losses (org_id)",
    "CREATE INDEX events_org_id ON events (org_id)",
    "CREATE INDEX seminars_org_id ON seminars (org_id)",
    "CREATE INDEX names_org_id ON names (org_id)",
    "CREATE INDEX branches_parent_id ON branches (parent_id)",
};

// The program's own SQL functions. A file gets them from the program when it
// opens it; a server has them as functions of its own, with the same results
// (Unicode lower case, Cyrillic and ё included, whatever the server's locale;
// NULL gives the empty text). The name search's two come from the rule itself
// (serverNameFunctions).
const char* const ServerFunctions[] = {
    R"(CREATE FUNCTION my_lower(value text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
       RETURN coalesce(lower(value COLLATE "und-x-icu"), ''))",
};

} // namespace

void createSchema(rt::Connection& db)
{
    const QString key = db.columnType(rt::Connection::ColumnType::AutoKey);
    const QString real = db.columnType(rt::Connection::ColumnType::Real);
    // Inside the caller's transaction when there is one (init adds the
    // classifier in the same one).
    std::optional<rt::Transaction> tx;
    if (!db.inTransaction())
        tx.emplace(db);
    for (const char* sql : Statements)
        db.exec(QString::fromUtf8(sql).replace(u"%KEY%"_s, key).replace(u"%REAL%"_s, real));
    if (db.kind() == rt::Connection::Kind::Server) {
        for (const char* sql : ServerFunctions)
            db.exec(QString::fromUtf8(sql));
        for (const QString& sql : serverNameFunctions())
            db.exec(sql);
    }
    if (tx)
        tx->commit();
}

QStringList requiredTables()
{
    return {u"organisations"_s, u"documents"_s, u"losses"_s,      u"events"_s,
            u"seminars"_s,      u"names"_s,     u"supervisors"_s, u"branches"_s};
}

} // namespace data
