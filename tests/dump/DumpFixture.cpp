#include "DumpFixture.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace dumptest {

QString sampleSchema()
{
    return uR"(
CREATE TABLE items(id INTEGER PRIMARY KEY AUTOINCREMENT, v, code STRING, t TEXT, r REAL);
CREATE TABLE "my table"(a, b);
CREATE TABLE "order"(n INTEGER);
CREATE TABLE empty(x TEXT);
CREATE TABLE Zeta(z);
CREATE VIEW v_items AS SELECT id, t FROM items;
)"_s;
}

namespace {

void create(const QString& path, bool withRows)
{
    rt::Connection db;
    db.open(path, rt::Connection::Options{.create = true});
    db.exec(sampleSchema());
    if (!withRows)
        return;
    // Literals through SQL so each value has exactly the storage class meant.
    db.exec(uR"(
INSERT INTO items(v, code, t, r) VALUES (42, 7, 'it''s', 12.5);
INSERT INTO items(v, code, t, r) VALUES (NULL, NULL, '', 3);
INSERT INTO items(v, code, t, r) VALUES (12.5, 'x', '17', 0.00001);
INSERT INTO items(v, code, t, r) VALUES (X'00FF10', 'Ёлка №1', 'line 1' || char(13, 10) || 'line 2;', 1e-7);
INSERT INTO items(v, code, t, r) VALUES (X'', '', CAST(X'61620063' AS TEXT), 1e15);
INSERT INTO items(v, code, t, r) VALUES ('1e3', -5, 'caf' || char(233) || ' €', 1e16);
INSERT INTO items(v, code, t, r) VALUES (-9223372036854775808, 0, 'x', -0.0);
INSERT INTO items(v, code, t, r) VALUES (0.1 + 0.2, NULL, NULL, -2.75);
INSERT INTO "my table" VALUES ('a', 'b');
INSERT INTO "order" VALUES (1);
INSERT INTO Zeta VALUES ('Ёё');
)"_s);
}

} // namespace

void createSample(const QString& path)
{
    create(path, true);
}

void createEmpty(const QString& path)
{
    create(path, false);
}

QByteArray expectedSampleBody()
{
    return "\r\n"
           "DELETE FROM Zeta;\r\n"
           "INSERT INTO Zeta VALUES ('\xA8\xB8');\r\n"
           "\r\n"
           "DELETE FROM empty;\r\n"
           "\r\n"
           "DELETE FROM items;\r\n"
           "INSERT INTO items VALUES (1, 42, 7, 'it''s', 12.5);\r\n"
           "INSERT INTO items VALUES (2, NULL, NULL, '', 3);\r\n"
           "INSERT INTO items VALUES (3, 12.5, 'x', '17', 0.00001);\r\n"
           "INSERT INTO items VALUES (4, X'00FF10', '\xA8\xEB\xEA\xE0 \xB9\x31', 'line 1\r\nline 2;', "
           "1E-7);\r\n"
           "INSERT INTO items VALUES (5, X'', '', 'ab', 1E15);\r\n"
           "INSERT INTO items VALUES (6, '1e3', -5, 'caf' || char(233) || ' \x88', 1E16);\r\n"
           "INSERT INTO items VALUES (7, -9223372036854775808, 0, 'x', 0);\r\n"
           "INSERT INTO items VALUES (8, 0.30000000000000004, NULL, NULL, -2.75);\r\n"
           "\r\n"
           "DELETE FROM \"my table\";\r\n"
           "INSERT INTO \"my table\" VALUES ('a', 'b');\r\n"
           "\r\n"
           "DELETE FROM \"order\";\r\n"
           "INSERT INTO \"order\" VALUES (1);\r\n"
           "\r\n"
           "DELETE FROM sqlite_sequence;\r\n"
           "INSERT INTO sqlite_sequence VALUES ('items', 8);\r\n"_ba;
}

QStringList tableContents(const QString& path)
{
    rt::Connection db;
    db.open(path, rt::Connection::Options{});
    QStringList tables;
    {
        rt::Statement list(db, u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"_s);
        while (list.step())
            tables << list.text(0);
    }
    QStringList rows;
    for (const QString& table : tables) {
        rt::Statement st(db, u"SELECT * FROM \"%1\""_s.arg(table));
        sqlite3_stmt* h = st.handle();
        while (st.step()) {
            QString row = table;
            for (int c = 0; c < st.columnCount(); ++c) {
                const auto* p = static_cast<const char*>(sqlite3_column_blob(h, c));
                const QByteArray bytes(p, sqlite3_column_bytes(h, c));
                row += u"|%1:%2"_s.arg(sqlite3_column_type(h, c)).arg(QString::fromLatin1(bytes.toHex()));
            }
            rows << row;
        }
    }
    return rows;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

} // namespace dumptest
