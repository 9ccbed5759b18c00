#include "DumpFixture.h"

#include "runtime/dump/SqlDumpWriter.h"
#include "runtime/sqlite/Sqlite.h"
#include "runtime/text/Cp1251.h"

#include "support/TestSupport.h"

#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct ProcessResult {
    int exitCode;
    QString err;
    QString out;
};

ProcessResult runProcess(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForStarted()) << program.toStdString();
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError()),
            QString::fromUtf8(p.readAllStandardOutput())};
}

ProcessResult admin(const QStringList& args)
{
    return runProcess(qEnvironmentVariable("TALVEN_ADMIN"), args);
}

class RestoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = work.file(u"talvendata.sdb"_s);
        script = work.file(u"copy.sql"_s);
        target = work.file(u"restored.sdb"_s);
        dumptest::createSample(source);
        dumptest::createEmpty(target);
    }

    // The sample as a restore gives it back: text is kept up to its first zero character.
    QStringList expectedContents()
    {
        const QString copy = work.file(u"expected.sdb"_s);
        QFile::copy(source, copy);
        rt::Connection db;
        db.open(copy, rt::Connection::Options{});
        db.exec(u"UPDATE items SET t = 'ab' WHERE id = 5"_s);
        db.close();
        return dumptest::tableContents(copy);
    }

    test::ScopedWorkDir work;
    QString source, script, target;
};

TEST_F(RestoreTest, BackupThenRestoreGivesIdenticalTables)
{
    const ProcessResult backup = admin({u"backup"_s, source, script});
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    // The tool writes the same script as the writer, the header aside.
    EXPECT_TRUE(dumptest::readFile(script).endsWith(dumptest::expectedSampleBody()));

    // Restoring over rows that are there already replaces them.
    rt::Connection db;
    db.open(target, rt::Connection::Options{});
    db.exec(u"INSERT INTO items(v) VALUES ('stale'); INSERT INTO Zeta VALUES (1), (2);"_s);
    db.close();

    const ProcessResult restore = admin({u"restore"_s, script, target});
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_EQ(dumptest::tableContents(target), expectedContents());

    // A second cycle from the restored database gives the same script body.
    ASSERT_EQ(admin({u"backup"_s, target, work.file(u"again.sql"_s)}).exitCode, 0);
    EXPECT_TRUE(dumptest::readFile(work.file(u"again.sql"_s)).endsWith(dumptest::expectedSampleBody()));
}

TEST_F(RestoreTest, TheShellReadsTheScriptBackToTheSameTables)
{
    const QString shell = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (shell.isEmpty())
        GTEST_SKIP() << "no sqlite3 shell";
    ASSERT_EQ(admin({u"backup"_s, source, script}).exitCode, 0);
    const QByteArray utf8 = rt::cp1251::decode(dumptest::readFile(script)).toUtf8();
    // As an argument, not on standard input: the shell's line reader drops the
    // CR of a CR LF even inside a quoted literal that spans lines. The line
    // break in front keeps the leading "--" from reading as an option.
    const ProcessResult run = runProcess(shell, {u"-bail"_s, target, u"\n"_s + QString::fromUtf8(utf8)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(dumptest::tableContents(target), expectedContents());
}

TEST_F(RestoreTest, ABrokenLineRollsEverythingBack)
{
    ASSERT_EQ(admin({u"backup"_s, source, script}).exitCode, 0);
    rt::Connection db;
    db.open(target, rt::Connection::Options{});
    db.exec(u"INSERT INTO Zeta VALUES ('before')"_s);
    db.close();
    const QStringList before = dumptest::tableContents(target);

    QByteArray good = dumptest::readFile(script);
    const int lineOfItems = int(good.left(good.indexOf("DELETE FROM items;")).count('\n')) + 1;
    struct {
        const char* name;
        QByteArray broken;
        int line;
    } cases[] = {
        // A syntax error on the line after the DELETE, which has already run.
        {"syntax", QByteArray(good).replace("INSERT INTO items VALUES (1,", "INSERT INTO items VALUES (1,,"),
         lineOfItems + 1},
        // A constraint failure in the middle: a second row with key 1.
        {"constraint",
         QByteArray(good).replace("INSERT INTO items VALUES (3,", "INSERT INTO items VALUES (1,"),
         lineOfItems + 3},
        // A transaction statement would end ours early.
        {"commit", QByteArray(good).replace("DELETE FROM items;", "COMMIT;"), lineOfItems},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(script, c.broken);
        const ProcessResult run = admin({u"restore"_s, script, target});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(u"строка %1:"_s.arg(c.line))) << run.err.toStdString();
        EXPECT_EQ(dumptest::tableContents(target), before);
    }
}

TEST_F(RestoreTest, SemicolonsAndLineBreaksInsideQuotesAreData)
{
    // The blocks of an empty register, with rows put into the Zeta block.
    ASSERT_EQ(admin({u"backup"_s, target, script}).exitCode, 0);
    QByteArray text = dumptest::readFile(script);
    text.replace("DELETE FROM Zeta;\r\n",
                 "-- a; comment\r\nDELETE FROM Zeta;\r\n"
                 "INSERT INTO Zeta VALUES ('a;b\r\nc'';'); /* x; */ INSERT INTO Zeta VALUES ('\xB9');\r\n");
    test::writeFile(script, text);
    const ProcessResult run = admin({u"restore"_s, script, target});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    rt::Connection db;
    db.open(target, rt::Connection::Options{});
    rt::Statement st(db, u"SELECT z FROM Zeta"_s);
    QStringList values;
    while (st.step())
        values << st.text(0);
    EXPECT_EQ(values, (QStringList{u"a;b\r\nc';"_s, u"№"_s}));
}

// The rows each table got, from the summary a restore or a dry run prints.
QMap<QString, int> summary(const QString& out)
{
    QMap<QString, int> rows;
    for (const QString& line : out.split(u'\n')) {
        const QString trimmed = line.trimmed();
        bool number = false;
        const int n = trimmed.section(u' ', -1).toInt(&number);
        if (number)
            rows.insert(trimmed.section(u' ', 0, -2).trimmed(), n);
    }
    return rows;
}

TEST_F(RestoreTest, PrintsTheRowsOfEveryTableAndADryRunChangesNothing)
{
    ASSERT_EQ(admin({u"backup"_s, source, script}).exitCode, 0);
    const QMap<QString, int> expected{{u"Zeta"_s, 1},     {u"empty"_s, 0}, {u"items"_s, 8},
                                      {u"my table"_s, 1}, {u"order"_s, 1}, {u"sqlite_sequence"_s, 1},
                                      {u"Всего"_s, 12}};
    const QByteArray before = dumptest::readFile(target);
    const ProcessResult dry = admin({u"restore"_s, u"--dry-run"_s, script, target});
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.err.isEmpty()) << "no progress off a terminal: " << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains(u"не изменена"_s)) << dry.out.toStdString();
    EXPECT_EQ(summary(dry.out), expected) << dry.out.toStdString();
    EXPECT_EQ(dumptest::readFile(target), before);

    const ProcessResult run = admin({u"restore"_s, script, target});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_EQ(summary(run.out), expected) << run.out.toStdString();
    EXPECT_EQ(dumptest::tableContents(target), expectedContents());
}

// A script cut short, or holding more than a backup does, is refused by the
// restore and by the dry run alike, and the database keeps every row it had.
TEST_F(RestoreTest, RefusesAnIncompleteOrForeignScriptAndChangesNothing)
{
    ASSERT_EQ(admin({u"backup"_s, source, script}).exitCode, 0);
    const QByteArray good = dumptest::readFile(script);
    ASSERT_EQ(admin({u"restore"_s, script, target}).exitCode, 0);
    const QStringList before = dumptest::tableContents(target);

    const qsizetype items = good.indexOf("\r\nDELETE FROM items;");
    const qsizetype row4 = good.indexOf("INSERT INTO items VALUES (4,");
    const qsizetype split = good.indexOf("line 2;'", row4) + 7;
    struct {
        const char* name;
        QByteArray script;
        const char* says;
    } cases[] = {
        {"cut at a statement boundary", good.left(items + 2), "нет блока таблиц items, my table, order"},
        {"cut at the start of a statement", good.left(row4 + 6), "обрывается посреди команды"},
        {"cut inside a quoted semicolon", good.left(split), "обрывается посреди команды"},
        {"cut before the last line end", good.chopped(2), "нет конца строки"},
        {"a zero byte", QByteArray(good).replace("'it''s'", QByteArray("'it\0s'", 7)), "нулевой байт"},
        {"empty", QByteArray("\r\n"), "файл пуст"},
        {"a row before its block",
         QByteArray(good)
             .replace("DELETE FROM items;\r\n", "")
             .replace("DELETE FROM Zeta;", "DELETE FROM items;\r\nDELETE FROM Zeta;"),
         "вне её блока"},
        {"a second block", good + "DELETE FROM Zeta;\r\n", "второй блок таблицы Zeta"},
        {"another statement", QByteArray(good).replace("DELETE FROM empty;", "UPDATE empty SET x = 1;"),
         "только команды DELETE FROM и INSERT INTO"},
        {"a table made", good + "CREATE TABLE extra(a);\r\n", "только команды DELETE FROM и INSERT INTO"},
        {"a view", good + "DELETE FROM v_items;\r\n", "v_items"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(script, c.script);
        for (const QStringList& args : {QStringList{u"restore"_s, script, target},
                                        QStringList{u"restore"_s, u"--dry-run"_s, script, target}}) {
            const ProcessResult run = admin(args);
            EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(u"База данных не изменена"_s)) << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
            EXPECT_EQ(dumptest::tableContents(target), before);
        }
    }
}

TEST_F(RestoreTest, RefusesMissingFilesAndWrongArguments)
{
    ASSERT_EQ(admin({u"backup"_s, source, script}).exitCode, 0);
    struct {
        QStringList args;
        int exitCode;
    } cases[] = {
        {{u"restore"_s, script, work.file(u"missing.sdb"_s)}, 1},
        {{u"restore"_s, work.file(u"missing.sql"_s), target}, 1},
        {{u"backup"_s, work.file(u"missing.sdb"_s), work.file(u"x.sql"_s)}, 1},
        {{u"restore"_s, script}, 2},
        {{u"backup"_s, source}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const ProcessResult run = admin(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_FALSE(run.err.isEmpty());
    }
    // Neither missing file was created.
    EXPECT_FALSE(QFile::exists(work.file(u"missing.sdb"_s)));
    EXPECT_FALSE(QFile::exists(work.file(u"x.sql"_s)));
}

} // namespace
