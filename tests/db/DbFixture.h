#pragma once

#include "runtime/db/Dataset.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace dbtest {

// A fresh database file with two small tables, opened the way the program
// opens its own (busy timeout 125 ms).
class DbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        rt::Connection::Options o;
        o.create = true;
        o.busyTimeoutMs = 125;
        db.open(path(), o);
        db.exec(
            QStringLiteral("CREATE TABLE orgs (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, code TEXT, "
                           "num INTEGER CHECK (num IS NULL OR num >= 0), rate REAL, note TEXT, misc)"));
        db.exec(QStringLiteral("CREATE TABLE docs (id INTEGER PRIMARY KEY AUTOINCREMENT, org_id INTEGER, "
                               "kind INTEGER, qty INTEGER)"));
    }

    QString path() const { return dir.filePath(QStringLiteral("test.sdb")); }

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
    rt::Connection db;
};

} // namespace dbtest
