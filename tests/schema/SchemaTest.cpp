#include "data/Schema.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QSet>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// An empty database on the case's engine.
class SchemaTest : public test::EngineTest {
protected:
    void SetUp() override { made.emplace(engine(), work.file(u"talvendata.sdb"_s), db); }

    // Column names and declared types, in table order (a real as the
    // engine's double precision type names it).
    QList<std::pair<QString, QString>> columns(const QString& table)
    {
        QList<std::pair<QString, QString>> result;
        rt::Statement st = db.prepare(u"SELECT * FROM %1"_s.arg(table));
        for (int c = 0; c < st.columnCount(); ++c) {
            const QString type = st.columnDeclType(c);
            result.push_back({st.columnName(c), type == made->real() ? u"REAL"_s : type});
        }
        return result;
    }

    // The tables with an index whose first column is the column.
    bool indexed(const QString& table, const QString& column)
    {
        rt::Statement st =
            db.kind() == rt::Connection::Kind::File
                ? db.prepare(u"SELECT count(*) FROM pragma_index_list(?1) AS l "
                             u"JOIN pragma_index_info(l.name) AS i WHERE i.seqno = 0 AND i.name = ?2"_s)
                : db.prepare(
                      u"SELECT count(*) FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                      u"AND a.attnum = i.indkey[0] WHERE i.indrelid = to_regclass(?1) AND a.attname = ?2"_s);
        st.bind(1, table).bind(2, column);
        return st.step() && st.int64(0) >= 1;
    }

    test::ScopedWorkDir work;
    std::optional<test::EmptyDatabase> made;
    rt::Connection db;
};

struct TableCase {
    QString table;
    // Every column in order, with the declared type where it matters
    // (empty: any sensible type).
    QList<std::pair<QString, QString>> columns;
};

const QList<TableCase>& tableCases()
{
    static const QList<TableCase> cases{
        {u"organisations"_s,
         {{u"id"_s, u"INTEGER"_s},
          {u"branch"_s, u"INTEGER"_s},
          {u"subbranch"_s, u"INTEGER"_s},
          {u"num"_s, u"INTEGER"_s},
          {u"code"_s, u"TEXT"_s},
          {u"shortname"_s, u"TEXT"_s},
          {u"address"_s, u"TEXT"_s},
          {u"date_of_origin"_s, u"DATE"_s},
          {u"ownership"_s, u"INTEGER"_s},
          {u"profile"_s, u"INTEGER"_s},
          {u"form_recieve"_s, u"INTEGER"_s},
          {u"director"_s, u"TEXT"_s},
          {u"vicedirector"_s, u"TEXT"_s},
          {u"arch_responsible"_s, u"TEXT"_s},
          {u"notes"_s, u"TEXT"_s},
          {u"doctypes"_s, u"INTEGER"_s},
          {u"kurator_id"_s, u"INTEGER"_s},
          {u"nextcheck"_s, u"DATE"_s},
          {u"arch_address"_s, u"TEXT"_s},
          {u"arch_area"_s, u"REAL"_s},
          {u"arch_fondcount"_s, u"INTEGER"_s},
          {u"arch_workload"_s, u"INTEGER"_s},
          {u"arch_staff"_s, u"INTEGER"_s},
          {u"date_regulation"_s, u"INTEGER"_s},
          {u"date_komission"_s, u"INTEGER"_s},
          {u"date_instruction"_s, u"INTEGER"_s},
          {u"date_nomenclature"_s, u"INTEGER"_s},
          {u"date_description"_s, u"INTEGER"_s},
          {u"year_description_ls"_s, u"INTEGER"_s},
          {u"date_movement"_s, u"INTEGER"_s},
          {u"year_transfer_ls"_s, u"INTEGER"_s},
          {u"store_years"_s, u"INTEGER"_s},
          {u"storage"_s, u"INTEGER"_s},
          {u"heating"_s, u"INTEGER"_s},
          {u"stellage"_s, u"INTEGER"_s},
          {u"boards"_s, u"INTEGER"_s},
          {u"fire_signals"_s, u"INTEGER"_s},
          {u"intr_signals"_s, u"INTEGER"_s},
          {u"reading_hall"_s, u"INTEGER"_s},
          {u"th_regime"_s, u"INTEGER"_s},
          {u"hist_refer"_s, u"TEXT"_s}}},
        {u"documents"_s,
         {{u"id"_s, u"INTEGER"_s},
          {u"org_id"_s, u"INTEGER"_s},
          {u"doctype"_s, u"INTEGER"_s},
          {u"total"_s, u"INTEGER"_s},
          {u"date_s"_s, u"INTEGER"_s},
          {u"date_e"_s, u"INTEGER"_s},
          {u"epmk_total"_s, u"INTEGER"_s},
          {u"epmk_date_s"_s, u"INTEGER"_s},
          {u"epmk_date_e"_s, u"INTEGER"_s},
          {u"stored_overdue"_s, u"INTEGER"_s},
          {u"units_per_year"_s, u"INTEGER"_s}}},
        {u"losses"_s,
         {{u"id"_s, u"INTEGER"_s},
          {u"org_id"_s, u"INTEGER"_s},
          {u"count"_s, u"INTEGER"_s},
          {u"date1"_s, u"TEXT"_s},
          {u"date2"_s, u"TEXT"_s},
          {u"caption"_s, u"TEXT"_s},
          {u"reason"_s, u"TEXT"_s},
          {u"action"_s, u"TEXT"_s}}},
        {u"events"_s,
         {{u"id"_s, u"INTEGER"_s},
          {u"org_id"_s, u"INTEGER"_s},
          {u"type"_s, u"INTEGER"_s},
          {u"date"_s, u"DATE"_s},
          {u"result"_s, u"INTEGER"_s},
          {u"due"_s, u"TEXT"_s},
          {u"executive"_s, u"TEXT"_s},
          {u"recommendation"_s, u"TEXT"_s}}},
        {u"seminars"_s,
         {{u"id"_s, u"INTEGER"_s},
          {u"org_id"_s, u"INTEGER"_s},
          {u"date"_s, u"TEXT"_s},
          {u"topic"_s, u"TEXT"_s},
          {u"person"_s, u"TEXT"_s}}},
        {u"names"_s,
         {{u"id"_s, u"INTEGER"_s},
          {u"org_id"_s, u"INTEGER"_s},
          {u"fullname"_s, u"TEXT"_s},
          {u"date_s"_s, u"TEXT"_s},
          {u"date_e"_s, u"TEXT"_s}}},
        {u"supervisors"_s, {{u"id"_s, u"INTEGER"_s}, {u"name"_s, u"TEXT"_s}, {u"position"_s, u"TEXT"_s}}},
        {u"branches"_s,
         {{u"id"_s, u"INTEGER"_s},
          {u"title"_s, u"TEXT"_s},
          {u"code"_s, u"INTEGER"_s},
          {u"parent_id"_s, u"INTEGER"_s}}},
    };
    return cases;
}

TEST_P(SchemaTest, MakesExactlyTheRequiredTablesWithTheirColumnsInOrder)
{
    data::createSchema(db);

    QStringList names = db.tableNames();
    names.removeAll(u"sqlite_sequence"_s);
    const QSet<QString> tables(names.begin(), names.end());
    const QStringList required = data::requiredTables();
    EXPECT_EQ(tables, QSet<QString>(required.begin(), required.end()));
    EXPECT_EQ(required.size(), tableCases().size());

    for (const TableCase& c : tableCases()) {
        SCOPED_TRACE(c.table.toStdString());
        EXPECT_TRUE(required.contains(c.table));
        EXPECT_EQ(columns(c.table), c.columns);
    }
}

TEST_P(SchemaTest, DetailTablesAndBranchColumnsAreIndexed)
{
    data::createSchema(db);
    const QList<std::pair<QString, QString>> indexed{
        {u"documents"_s, u"org_id"_s},        {u"losses"_s, u"org_id"_s}, {u"events"_s, u"org_id"_s},
        {u"seminars"_s, u"org_id"_s},         {u"names"_s, u"org_id"_s},  {u"organisations"_s, u"branch"_s},
        {u"organisations"_s, u"subbranch"_s},
    };
    for (const auto& [table, column] : indexed)
        EXPECT_TRUE(this->indexed(table, column)) << table.toStdString() << "." << column.toStdString();
}

// SQLite without AUTOINCREMENT hands out the deleted highest id again; a new
// organisation would then own the deleted one's detail rows.
TEST_P(SchemaTest, IdsAreNeverReusedAfterDeletingTheNewestRow)
{
    data::createSchema(db);
    for (const QString& table : data::requiredTables()) {
        SCOPED_TRACE(table.toStdString());
        // Partial rows are accepted: the card checks required fields, not the database.
        db.exec(u"INSERT INTO %1 DEFAULT VALUES"_s.arg(table));
        db.exec(u"INSERT INTO %1 DEFAULT VALUES"_s.arg(table));
        const qlonglong newest = db.lastInsertRowId();
        rt::Statement del = db.prepare(u"DELETE FROM %1 WHERE id = ?1"_s.arg(table));
        del.bind(1, newest).exec();
        db.exec(u"INSERT INTO %1 DEFAULT VALUES"_s.arg(table));
        EXPECT_GT(db.lastInsertRowId(), newest);
    }
}

TEST_P(SchemaTest, DatesAreStoredAsTextAndEnteredValuesAsTyped)
{
    data::createSchema(db);
    rt::Statement ins = db.prepare(u"INSERT INTO events (org_id, date, due) VALUES (1, ?1, ?2)"_s);
    ins.bind(1, QDate(2014, 3, 1)).bind(2, u"2015"_s).exec();
    rt::Statement st = db.prepare(u"SELECT date, due FROM events"_s);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), u"2014-03-01"_s);
    EXPECT_EQ(st.columnClass(0), rt::StorageClass::Text);
    // A year typed into an "as entered" cell stays the text that was typed.
    EXPECT_EQ(st.text(1), u"2015"_s);
    EXPECT_EQ(st.columnClass(1), rt::StorageClass::Text);
}

TEST_P(SchemaTest, FailsWholeOnADatabaseThatAlreadyHasATable)
{
    db.exec(u"CREATE TABLE branches (x INTEGER)"_s);
    EXPECT_THROW(data::createSchema(db), rt::DbError);
    EXPECT_FALSE(db.tableExists(u"organisations"_s))
        << "the tables made before the failure must be rolled back";
}

} // namespace

TALVEN_ON_BOTH_ENGINES(SchemaTest);
