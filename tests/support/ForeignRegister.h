#pragma once

#include "runtime/sqlite/Sqlite.h"

#include <QString>

namespace test {

// A register as another tool makes it from the data model alone, written here
// by hand and not by our schema code: plain INTEGER PRIMARY KEY keys without
// AUTOINCREMENT (so no sqlite_sequence), other declared types (VARCHAR for
// numbers, so that every number the program writes is stored as numeric
// text), the columns after the fixed ones in another order, and a column of
// its own in the register table. rows: statements that fill it, as the
// other tool stored its data.
inline void createForeignRegister(const QString& path, const QString& rows)
{
    rt::Connection db;
    rt::Connection::Options o;
    o.create = true;
    db.open(path, o);
    db.exec(QString::fromUtf8(R"(
        CREATE TABLE branches (id INTEGER PRIMARY KEY, parent_id VARCHAR(10), code VARCHAR(3),
            title VARCHAR(200));
        CREATE TABLE supervisors (id INTEGER PRIMARY KEY, name VARCHAR(100), phone VARCHAR(20),
            position VARCHAR(100));
        CREATE TABLE organisations (
            id INTEGER PRIMARY KEY, shortname VARCHAR(255), hist_refer MEMO, code VARCHAR(20),
            num VARCHAR(5), subbranch VARCHAR(5), branch VARCHAR(5), okpo VARCHAR(20),
            kurator_id VARCHAR(5), ownership VARCHAR(1), profile NUMERIC, form_recieve SMALLINT,
            th_regime BOOLEAN, reading_hall BOOLEAN, intr_signals BOOLEAN, fire_signals BOOLEAN,
            boards VARCHAR(1), stellage VARCHAR(1), heating VARCHAR(1), storage VARCHAR(1),
            store_years VARCHAR(3), year_transfer_ls VARCHAR(4), date_movement VARCHAR(4),
            year_description_ls VARCHAR(4), date_description VARCHAR(4), date_nomenclature VARCHAR(4),
            date_instruction VARCHAR(4), date_komission VARCHAR(4), date_regulation VARCHAR(4),
            arch_staff VARCHAR(5), arch_workload VARCHAR(3), arch_fondcount VARCHAR(5),
            arch_area FLOAT, arch_address VARCHAR(255), nextcheck DATETIME, doctypes VARCHAR(5),
            notes MEMO, arch_responsible VARCHAR(100), vicedirector VARCHAR(100),
            director VARCHAR(100), date_of_origin TIMESTAMP, address VARCHAR(255));
        CREATE TABLE documents (id INTEGER PRIMARY KEY, org_id VARCHAR(10), doctype VARCHAR(2),
            units_per_year VARCHAR(10), stored_overdue VARCHAR(10), epmk_date_e VARCHAR(4),
            epmk_date_s VARCHAR(4), epmk_total VARCHAR(10), date_e VARCHAR(4), date_s VARCHAR(4),
            total VARCHAR(10));
        CREATE TABLE losses (lid INTEGER PRIMARY KEY, org_id VARCHAR(10), reason VARCHAR(200),
            "action" VARCHAR(200), caption MEMO, date2 VARCHAR(10), date1 VARCHAR(10), "count" VARCHAR(10));
        CREATE TABLE events (eid INTEGER PRIMARY KEY, org_id VARCHAR(10), recommendation MEMO,
            executive VARCHAR(100), due VARCHAR(20), result VARCHAR(1), "date" DATETIME, "type" VARCHAR(1));
        CREATE TABLE seminars (sid INTEGER PRIMARY KEY, org_id VARCHAR(10), person VARCHAR(100),
            topic VARCHAR(200), "date" VARCHAR(20));
        CREATE TABLE names (nid INTEGER PRIMARY KEY, org_id VARCHAR(10), date_e VARCHAR(20),
            date_s VARCHAR(20), fullname VARCHAR(255));
    )"));
    db.exec(rows);
}

} // namespace test
