#include "DumpFixture.h"

#include "runtime/dump/SqlDumpWriter.h"
#include "runtime/sqlite/Sqlite.h"
#include "runtime/text/Cp1251.h"

#include "support/TestSupport.h"

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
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

    // The restore and the dry run both refuse the script, saying so (on the
    // line given, when one is), and leave the target's rows as they were.
    void expectRefused(const QString& says, const QStringList& before, int line = 0)
    {
        for (const QStringList& args : {QStringList{u"restore"_s, script, target},
                                        QStringList{u"restore"_s, u"--dry-run"_s, script, target}}) {
            SCOPED_TRACE(args.join(u' ').toStdString());
            const ProcessResult run = admin(args);
            EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
            EXPECT_TRUE(run.err.contains(says)) << run.err.toStdString();
            if (line > 0) {
                EXPECT_TRUE(run.err.contains(u"строка %1: "_s.arg(line))) << run.err.toStdString();
            }
            EXPECT_TRUE(run.err.contains(u"База данных не изменена"_s)) << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
            EXPECT_EQ(dumptest::tableContents(target), before);
        }
    }

    // Puts a script edited by hand in place of the backup: it has no checksum.
    void writeScript(const QByteArray& bytes)
    {
        test::writeFile(script, bytes);
        QFile::remove(script + u".sha256"_s);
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

// The script is read from its file statement by statement, block by block:
// a text longer than a block, with semicolons, quotes, comment marks and
// line breaks in it, a long comment and lone semicolons between statements
// all read back to the same rows.
TEST_F(RestoreTest, AScriptLongerThanABlockAndLoneSemicolonsGiveEveryRowBack)
{
    QString text;
    for (int i = 0; i < 60'000; ++i)
        text += u"часть %1; 'кавычка' -- не комментарий /* и не этот */\r\n"_s.arg(i);
    {
        rt::Connection db;
        db.open(source, rt::Connection::Options{});
        rt::Statement add(db, u"INSERT INTO items (v) VALUES (?)"_s);
        add.bind(1, text).exec();
    }
    ASSERT_EQ(admin({u"backup"_s, source, script}).exitCode, 0);
    QByteArray edited = dumptest::readFile(script);
    ASSERT_GT(edited.size(), 3 << 20);
    const qsizetype row4 = edited.indexOf("INSERT INTO items VALUES (4,");
    ASSERT_GT(row4, 0);
    edited.insert(row4, ";\r\n;;\r\n-- " + QByteArray(2 << 20, '-') + "\r\n");
    writeScript(edited);

    const ProcessResult restore = admin({u"restore"_s, script, target});
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_EQ(dumptest::tableContents(target), expectedContents());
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
        writeScript(c.broken);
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
    text.replace(
        "DELETE FROM Zeta;\r\n",
        "-- a; comment\r\nDELETE FROM Zeta;\r\n"
        "INSERT INTO Zeta VALUES ('a;b\r\nc'';'); /* x; */ INSERT INTO Zeta VALUES ('\xB9');\r\n"
        // The writer's lossless text forms and a sign are literals too.
        "INSERT INTO Zeta VALUES (CAST(X'6162' AS TEXT));\r\n"
        "INSERT INTO Zeta VALUES ('x' || char(8364, 33) || 'y');\r\nINSERT INTO Zeta VALUES (-7);\r\n");
    writeScript(text);
    const ProcessResult run = admin({u"restore"_s, script, target});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    rt::Connection db;
    db.open(target, rt::Connection::Options{});
    rt::Statement st(db, u"SELECT z FROM Zeta"_s);
    QStringList values;
    while (st.step())
        values << st.text(0);
    EXPECT_EQ(values, (QStringList{u"a;b\r\nc';"_s, u"№"_s, u"ab"_s, u"x€!y"_s, u"-7"_s}));
}

// The rows of a backup's inserts are bound to the table's insert, not
// compiled one by one: each literal form, in a column of every affinity
// (none, numeric, text, real), gives the value and storage class the engine
// makes of the same statement, and so do the forms the binding leaves to the
// engine (text that is not UTF-8 or holds a zero character, a row of too few
// values refused on its line).
TEST_F(RestoreTest, BoundRowsHoldWhatTheEngineMakesOfTheirLiterals)
{
    const char* literals[] = {"0",
                              "-7",
                              "+5",
                              "007",
                              "9223372036854775807",
                              "-9223372036854775808",
                              "9223372036854775808",
                              "-9223372036854775809",
                              "123456789012345678901234567890",
                              "12.5",
                              "-0.0",
                              ".5",
                              "5.",
                              "1E-7",
                              "0.30000000000000004",
                              "1.7976931348623157E308",
                              "4.9406564584124654E-324",
                              "2.2250738585072011E-308",
                              "1E999",
                              "-1E999",
                              "X''",
                              "X'00FF10'",
                              "NULL",
                              "'it''s'",
                              "''",
                              "'17'",
                              "' 12 '",
                              "'1e3'",
                              "'-0.0'",
                              "'\xA8\xB8 \xB9'",
                              "'x' || char(8364, 33) || 'y'",
                              "char(1114112, 55296)",
                              "CAST(X'6162' AS TEXT)",
                              "CAST(X'FF00' AS TEXT)",
                              "'a' || char(0) || 'b'"};
    QByteArray rows;
    int id = 0;
    for (const char* literal : literals) {
        const QByteArray l(literal);
        rows += "INSERT INTO items VALUES (" + QByteArray::number(++id) + ", " + l + ", " + l + ", " + l +
                ", " + l + ");\r\n";
    }
    // The blocks of an empty register, with the rows in the items block.
    ASSERT_EQ(admin({u"backup"_s, target, script}).exitCode, 0);
    const QByteArray empty = dumptest::readFile(script);
    writeScript(QByteArray(empty).replace("DELETE FROM items;\r\n", "DELETE FROM items;\r\n" + rows));

    const QString engine = work.file(u"engine.sdb"_s);
    ASSERT_TRUE(QFile::copy(target, engine));
    {
        rt::Connection db;
        db.open(engine, rt::Connection::Options{});
        db.exec(rt::cp1251::decode(rows));
    }
    const ProcessResult run = admin({u"restore"_s, script, target});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The script's key book (empty) comes after the rows.
    EXPECT_EQ(dumptest::tableContents(target),
              dumptest::tableContents(engine).filter(QRegularExpression(u"^items\\|"_s)));

    // A row the binding does not take is the engine's to refuse, as the dry run does.
    const QStringList before = dumptest::tableContents(target);
    const int line = int(empty.left(empty.indexOf("DELETE FROM items;")).count('\n')) + 2 + id;
    struct {
        const char* name;
        QByteArray row;
        const char* says;
    } refused[] = {
        {"too few values", "INSERT INTO items VALUES (102, 1);", "5 columns but 2 values"},
        {"two rows", "INSERT INTO items VALUES (102, 1, 2, 3, 4), (103, 1, 2, 3, 4);", "только команды"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        writeScript(QByteArray(empty).replace("DELETE FROM items;\r\n",
                                              "DELETE FROM items;\r\n" + rows + c.row + "\r\n"));
        expectRefused(QString::fromUtf8(c.says), before, line);
    }
}

// A backup holds literals only. A value the engine would compute (a function,
// arithmetic, the clock, a sub-query, a column default) is refused on the line
// it stands on, by the restore and the dry run alike, and nothing is restored.
TEST_F(RestoreTest, RefusesValuesThatAreNotLiterals)
{
    ASSERT_EQ(admin({u"backup"_s, source, script}).exitCode, 0);
    const QByteArray good = dumptest::readFile(script);
    ASSERT_EQ(admin({u"restore"_s, script, target}).exitCode, 0);
    const QStringList before = dumptest::tableContents(target);

    const QByteArray row = "INSERT INTO Zeta VALUES ('\xA8\xB8');";
    const QByteArray pair = "INSERT INTO \"my table\" VALUES ('a', 'b');";
    struct {
        const char* name;
        QByteArray replaced;
        QByteArray by;
        int line; // from the line of the statement replaced
        const char* says;
    } cases[] = {
        {"a function", row, "INSERT INTO Zeta VALUES (hex(randomblob(16)));", 0,
         "«hex» не является постоянным"},
        {"arithmetic", row, "INSERT INTO Zeta VALUES (1 + 2);", 0, "«+»"},
        {"the clock", row, "INSERT INTO Zeta VALUES (CURRENT_TIMESTAMP);", 0, "«CURRENT_TIMESTAMP»"},
        {"text joined with a function", row, "INSERT INTO Zeta VALUES ('a' || lower('B'));", 0, "«lower»"},
        {"on a later line of its statement", row, "INSERT INTO Zeta VALUES ('a\r\nb' ||\r\n  abs(-1));", 2,
         "«abs»"},
        {"the second value", pair, "INSERT INTO \"my table\" VALUES ('a', random());", 0, "«random»"},
        {"a column default", row, "INSERT INTO Zeta DEFAULT VALUES;", 0, "«DEFAULT»"},
        {"an upsert", row, "INSERT INTO Zeta VALUES (1) ON CONFLICT DO NOTHING;", 0, "«ON»"},
        {"a sub-query", row, "INSERT INTO Zeta VALUES ((SELECT 1));", 0, "только команды DELETE FROM"},
        {"an emptying that keeps the rows", "DELETE FROM Zeta;", "DELETE FROM Zeta WHERE 1 = 0;", 0,
         "без условий"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeScript(QByteArray(good).replace(c.replaced, c.by));
        expectRefused(QString::fromUtf8(c.says), before,
                      int(good.left(good.indexOf(c.replaced)).count('\n')) + 1 + c.line);
    }
}

// The checksum file a backup writes beside the script is the line sha256sum
// writes: the real sha256sum checks it in the script's folder, whatever the
// script is called, and the script stays as it was.
TEST_F(RestoreTest, TheChecksumFileIsOneSha256sumReads)
{
    const QString tool = QStandardPaths::findExecutable(u"sha256sum"_s);
    if (tool.isEmpty())
        GTEST_SKIP() << "no sha256sum";
    for (const QString& name : {u"copy.sql"_s, u"Копия Тальвен.sql"_s, u"back\\slash.sql"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = work.file(name);
        ASSERT_EQ(admin({u"backup"_s, source, file}).exitCode, 0);
        EXPECT_TRUE(dumptest::readFile(file).endsWith(dumptest::expectedSampleBody()));
        const QByteArray line = dumptest::readFile(file + u".sha256"_s);
        EXPECT_EQ(line.count('\n'), 1);
        EXPECT_TRUE(line.endsWith('\n'));
        EXPECT_EQ(line.startsWith('\\'), name.contains(u'\\')) << "an escaped name is marked";
        QProcess check;
        check.setWorkingDirectory(work.path());
        check.start(tool, {u"-c"_s, name + u".sha256"_s});
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0)
            << check.readAllStandardError().toStdString() << check.readAllStandardOutput().toStdString();
    }
}

// One digit changed in a value is found: the restore and the dry run refuse
// the script and the database keeps its rows. A script without a checksum
// file is restored, the summary saying it was not checked.
TEST_F(RestoreTest, RefusesAScriptThatDiffersFromItsChecksum)
{
    ASSERT_EQ(admin({u"backup"_s, source, script}).exitCode, 0);
    const QByteArray good = dumptest::readFile(script);
    const ProcessResult first = admin({u"restore"_s, script, target});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(u"Контрольная сумма совпадает"_s)) << first.out.toStdString();
    const QStringList before = dumptest::tableContents(target);
    const QByteArray checksum = dumptest::readFile(script + u".sha256"_s);

    struct {
        const char* name;
        QByteArray script;
        QByteArray checksum;
        const char* says;
    } cases[] = {
        {"a digit changed",
         QByteArray(good).replace("INSERT INTO items VALUES (1, 42,", "INSERT INTO items VALUES (1, 43,"),
         checksum, "контрольная сумма не совпадает"},
        {"a line end lost", QByteArray(good).replace("'line 1\r\nline 2;'", "'line 1\nline 2;'"), checksum,
         "контрольная сумма не совпадает"},
        {"no checksum in the file", good, "not a checksum\n", "нет контрольной суммы"},
        {"another file's checksum", good,
         checksum.left(64) + "  other.sql\n" + checksum.left(64) + "  more.sql\n", "нет контрольной суммы"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(script, c.script);
        test::writeFile(script + u".sha256"_s, c.checksum);
        expectRefused(QString::fromUtf8(c.says), before);
    }

    writeScript(good);
    const ProcessResult unchecked = admin({u"restore"_s, script, target});
    ASSERT_EQ(unchecked.exitCode, 0) << unchecked.err.toStdString();
    EXPECT_TRUE(unchecked.out.contains(u"не проверена"_s)) << unchecked.out.toStdString();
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
        writeScript(c.script);
        expectRefused(QString::fromUtf8(c.says), before);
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
        // Said in Russian, without the engine's English.
        EXPECT_FALSE(run.err.contains(u"unable to open"_s)) << run.err.toStdString();
    }
    // The target is opened before the script is read: a missing one is named first.
    const ProcessResult both =
        admin({u"restore"_s, work.file(u"missing.sql"_s), work.file(u"missing.sdb"_s)});
    EXPECT_TRUE(both.err.contains(u"missing.sdb"_s)) << both.err.toStdString();
    EXPECT_FALSE(both.err.contains(u"missing.sql"_s)) << both.err.toStdString();
    // Neither missing file was created.
    EXPECT_FALSE(QFile::exists(work.file(u"missing.sdb"_s)));
    EXPECT_FALSE(QFile::exists(work.file(u"x.sql"_s)));
}

} // namespace
