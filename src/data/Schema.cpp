#include "data/Schema.h"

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
        id INTEGER PRIMARY KEY AUTOINCREMENT,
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
        arch_area REAL,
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
        id INTEGER PRIMARY KEY AUTOINCREMENT,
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
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        org_id INTEGER,
        "count" INTEGER,
        date1 TEXT,
        date2 TEXT,
        caption TEXT,
        reason TEXT,
        "action" TEXT
    ))",
    R"(CREATE TABLE events (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        org_id INTEGER,
        "type" INTEGER,
        "date" DATE,
        result INTEGER,
        due TEXT,
        executive TEXT,
        recommendation TEXT
    ))",
    R"(CREATE TABLE seminars (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        org_id INTEGER,
        "date" TEXT,
        topic TEXT,
        person TEXT
    ))",
    R"(CREATE TABLE names (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        org_id INTEGER,
        fullname TEXT,
        date_s TEXT,
        date_e TEXT
    ))",
    R"(CREATE TABLE supervisors (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        name TEXT,
        position TEXT
    ))",
    R"(CREATE TABLE branches (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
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

} // namespace

void createSchema(rt::Connection& db)
{
    rt::Transaction tx(db);
    for (const char* sql : Statements)
        db.exec(QString::fromUtf8(sql));
    tx.commit();
}

QStringList requiredTables()
{
    return {u"organisations"_s, u"documents"_s, u"losses"_s,      u"events"_s,
            u"seminars"_s,      u"names"_s,     u"supervisors"_s, u"branches"_s};
}

} // namespace data
