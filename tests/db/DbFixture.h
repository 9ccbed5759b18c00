#pragma once

#include "runtime/db/Dataset.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace dbtest {

// A fresh database with two small tables on the case's engine, opened the
// way the program opens its own (busy timeout 125 ms). On a file the column
// misc has no type (it keeps each value's storage class); a server's columns
// all have one, misc is text there. Wide integers are BIGINT (a server's
// INTEGER has 32 bits).
class DbFixture : public test::EngineTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        made.emplace(engine(), dir.filePath(QStringLiteral("test.sdb")), db, 125);
        db.exec(QStringLiteral("CREATE TABLE orgs (id %1, name TEXT, code TEXT, "
                               "num BIGINT CHECK (num IS NULL OR num >= 0), rate %2, note TEXT, misc %3)")
                    .arg(made->key(), made->real(), onServer() ? QStringLiteral("TEXT") : QString()));
        db.exec(QStringLiteral("CREATE TABLE docs (id %1, org_id INTEGER, kind INTEGER, qty BIGINT)")
                    .arg(made->key()));
    }

    // The file of the database, or the server database's URI.
    QString path() const { return made->name(); }

    // Runs one query and returns its single value.
    QVariant scalar(const QString& sql)
    {
        rt::Statement st(db, sql);
        return st.step() ? st.value(0) : QVariant();
    }

    // The values of one column of a dataset in display order, as text
    // ("NULL" for null).
    static QStringList column(const rt::Dataset& ds, const QString& name)
    {
        QStringList out;
        const int c = ds.columnIndex(name);
        for (int r = 0; r < ds.recordCount(); ++r) {
            const QVariant v = ds.value(r, c);
            out << (v.isValid() ? rt::asText(v) : QStringLiteral("NULL"));
        }
        return out;
    }

    std::unique_ptr<rt::Dataset> orgs()
    {
        return std::make_unique<rt::Dataset>(db, QStringLiteral("SELECT * FROM orgs"));
    }

    QTemporaryDir dir;
    std::optional<test::EmptyDatabase> made;
    rt::Connection db;
};

// Every row of a dataset in display order, its values as text joined by '|'.
inline QStringList rowsOf(const rt::Dataset& ds)
{
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QString row;
        for (int c = 0; c < ds.columnCount(); ++c)
            row += rt::asText(ds.value(r, c)) + u'|';
        out << row;
    }
    return out;
}

// A table orgs (id, name, num) keyed as the program's own, on the case's
// engine, and a second connection to it: another program on the same
// database.
class TwoPrograms : public test::EngineTest {
protected:
    void SetUp() override
    {
        if (engine() == test::Engine::File) {
            ASSERT_TRUE(dir.isValid());
            rt::Connection::Options create;
            create.create = true;
            db.open(dir.filePath(QStringLiteral("test.sdb")), create);
        } else {
            server.emplace();
            db.openServer(server->uri());
        }
        db.exec(QStringLiteral("CREATE TABLE orgs (id %1, name TEXT, num BIGINT)")
                    .arg(db.columnType(rt::Connection::ColumnType::AutoKey)));
        if (engine() == test::Engine::File)
            other.open(dir.filePath(QStringLiteral("test.sdb")), {});
        else
            other.openServer(server->uri());
    }

    QTemporaryDir dir;
    std::optional<test::ServerDatabase> server;
    rt::Connection db;
    rt::Connection other;
};

} // namespace dbtest
