// Backups, restores and copies of a register between a file and a server.

#include "data/ChangeLog.h"
#include "data/Schema.h"
#include "runtime/sqlite/Sqlite.h"
#include "runtime/text/Cp1251.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// A register with what a backup writes in every form: quotes, line breaks,
// a character without a Windows-1251 form, empty values, a real and a date,
// and a deleted organisation whose key is never given again.
void seed(rt::Connection& db)
{
    for (const char* sql : {
             "INSERT INTO branches (id, title, code, parent_id) VALUES (1, 'Промышленность', 1, NULL), "
             "(2, 'Связь', 2, 1)",
             "INSERT INTO supervisors (id, name, position) VALUES (1, 'Иванова И. И.', 'ведущий специалист')",
             "INSERT INTO organisations (id, branch, subbranch, num, shortname, address, date_of_origin, "
             "notes, "
             "kurator_id, arch_area, arch_staff) VALUES (1, 1, 2, 7, 'ООО \"Ромашка\" it''s', "
             "'г. Тверь' || char(13, 10) || 'ул. Мира, 1', '2001-02-03', 'цена 5 €', 1, 12.25, -3)",
             "INSERT INTO organisations (id, shortname) VALUES (2, 'Архив'), (3, 'Удалённая')",
             "DELETE FROM organisations WHERE id = 3",
             "INSERT INTO documents (id, org_id, doctype, total, date_s, date_e) VALUES (1, 1, 1, 120, 1990, "
             "2020)",
             "INSERT INTO losses (id, org_id, \"count\", caption) VALUES (1, 1, 2, 'Дело № 5')",
             "INSERT INTO events (id, org_id, \"type\", \"date\", result) VALUES (1, 1, 1, '2023-05-06', 2)",
             "INSERT INTO seminars (id, org_id, \"date\", topic, person) VALUES (1, 1, '2022', 'Описи', '')",
             "INSERT INTO names (id, org_id, fullname, date_s) VALUES (1, 1, 'Завод «Заря»', '1950')",
             // What a stream of rows to a server escapes: a tab, backslashes, its
             // own marks of NULL and of the end, line breaks.
             "INSERT INTO names (id, org_id, fullname, date_e) VALUES (2, 2, 'таб' || char(9) || "
             "'и \\ черта \\N \\. \\' || char(13) || 'конец' || char(10), '\\N')",
         })
        db.exec(QString::fromUtf8(sql));
}

// The script after its eight header lines (which name the database and the time).
QByteArray body(const QString& script)
{
    const QByteArray bytes = test::readFile(script);
    qsizetype at = 0;
    for (int line = 0; line < 8 && at >= 0; ++line)
        at = bytes.indexOf("\r\n", at) + 2;
    return bytes.mid(at);
}

void openAny(rt::Connection& db, const QString& name)
{
    if (rt::Connection::namesServer(name))
        db.openServer(name);
    else
        db.open(name, rt::Connection::Options{});
}

qlonglong scalar(const QString& database, const QString& sql)
{
    rt::Connection db;
    openAny(db, database);
    rt::Statement st(db, sql);
    return st.step() ? st.int64(0) : -1;
}

// The key the next new organisation gets.
qlonglong nextOrganisation(const QString& database)
{
    rt::Connection db;
    openAny(db, database);
    db.exec(u"INSERT INTO organisations (shortname) VALUES ('Новая')"_s);
    return db.lastInsertRowId();
}

class RegisterCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        original = work.file(u"talvendata.sdb"_s);
        // As init makes one: with the change log.
        test::createRegister(original, [](rt::Connection& db) {
            data::createChangeLog(db);
            seed(db);
        });
    }

    QString backupOf(const QString& database, const QString& name)
    {
        const QString script = work.file(name);
        const test::AdminRun r = test::runAdmin({u"backup"_s, database, script});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return script;
    }

    test::AdminRun copy(const QString& from, const QString& to)
    {
        return test::runAdmin({u"copy"_s, from, to});
    }

    test::ScopedWorkDir work;
    QString original;
};

TEST_F(RegisterCopy, TheSameRegisterOnAServerGivesTheSameScript)
{
    test::ServerDatabase server;
    ASSERT_EQ(test::runAdmin({u"init"_s, server.uri()}).exitCode, 0);
    const QString fromFile = backupOf(original, u"file.sql"_s);
    // A dry run writes the rows and takes them back.
    const test::AdminRun trial = test::runAdmin({u"restore"_s, u"--dry-run"_s, fromFile, server.uri()});
    ASSERT_EQ(trial.exitCode, 0) << trial.err.toStdString();
    EXPECT_TRUE(trial.out.contains(QRegularExpression(u"\n  organisations +2\n"_s)))
        << trial.out.toStdString();
    EXPECT_EQ(scalar(server.uri(), u"SELECT count(*) FROM organisations"_s), 0);
    const test::AdminRun restored = test::runAdmin({u"restore"_s, fromFile, server.uri()});
    ASSERT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_TRUE(restored.out.contains(u"Контрольная сумма совпадает"_s)) << restored.out.toStdString();

    // Restored again over itself: the server's triggers folded each name
    // restored, and no name is kept twice.
    ASSERT_EQ(test::runAdmin({u"restore"_s, fromFile, server.uri()}).exitCode, 0);
    EXPECT_EQ(scalar(server.uri(), u"SELECT count(*) FROM name_folds"_s), 4);
    EXPECT_EQ(scalar(server.uri(),
                     u"SELECT count(*) FROM name_folds n WHERE folded = name_fold(source) AND "
                     u"source = CASE kind WHEN 0 THEN (SELECT shortname FROM organisations WHERE "
                     u"id = n.row_id) ELSE (SELECT fullname FROM names WHERE id = n.row_id) END"_s),
              4);

    const QString fromServer = backupOf(server.uri(), u"server.sql"_s);
    EXPECT_EQ(body(fromServer), body(fromFile));
    EXPECT_TRUE(QFile::exists(fromServer + u".sha256"_s));
    EXPECT_TRUE(test::readFile(fromServer).contains("-- PostgreSQL server version: "));
    // The server's script restores into a file like the file's own.
    const QString again = work.file(u"again.sdb"_s);
    test::createRegister(again, data::createChangeLog);
    ASSERT_EQ(test::runAdmin({u"restore"_s, fromServer, again}).exitCode, 0);
    EXPECT_EQ(body(backupOf(again, u"again.sql"_s)), body(fromFile));

    // Organisation 3 was deleted: its key is not given again.
    EXPECT_EQ(nextOrganisation(server.uri()), 4);
}

TEST_F(RegisterCopy, FileToServerToFileGivesTheSameBackup)
{
    {
        // More rows than go in one batch, and than a server is asked for at once.
        rt::Connection db;
        db.open(original, rt::Connection::Options{});
        db.exec(u"WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 25000) "
                u"INSERT INTO seminars (id, org_id, topic) SELECT i, 1, 'Тема ' || i FROM n"_s);
    }
    test::ServerDatabase server;
    const test::AdminRun there = copy(original, server.uri());
    ASSERT_EQ(there.exitCode, 0) << there.err.toStdString();
    EXPECT_TRUE(there.out.contains(u"Созданы таблицы реестра"_s)) << there.out.toStdString();
    EXPECT_TRUE(there.out.contains(QRegularExpression(u"\n  organisations +2\n"_s)))
        << there.out.toStdString();
    EXPECT_TRUE(there.out.contains(u"контрольные суммы всех таблиц"_s)) << there.out.toStdString();

    test::ServerDatabase second;
    ASSERT_EQ(copy(server.uri(), second.uri()).exitCode, 0);
    const QString back = work.file(u"back.sdb"_s);
    const test::AdminRun home = copy(second.uri(), back);
    ASSERT_EQ(home.exitCode, 0) << home.err.toStdString();
    const QString fileCopy = work.file(u"copy.sdb"_s);
    ASSERT_EQ(copy(back, fileCopy).exitCode, 0);

    const QByteArray expected = body(backupOf(original, u"original.sql"_s));
    EXPECT_EQ(body(backupOf(server.uri(), u"server.sql"_s)), expected);
    EXPECT_EQ(body(backupOf(back, u"back.sql"_s)), expected);
    EXPECT_EQ(body(backupOf(fileCopy, u"copy.sql"_s)), expected);
    for (const QString& db : {server.uri(), second.uri(), back, fileCopy})
        EXPECT_EQ(nextOrganisation(db), 4) << db.toStdString();
}

struct RefusedTarget {
    const char* name;
    // Makes the target (a server database or a file) and returns its name.
    std::function<QString(test::ServerDatabase&, const QString& file)> make;
    const char* says;
};

TEST_F(RegisterCopy, RefusesATargetThatIsNotAnEmptyRegister)
{
    // A register made on the server by init, then changed by sql.
    const auto serverWith = [](const char* sql) {
        return [=](test::ServerDatabase& server, const QString&) {
            EXPECT_EQ(test::runAdmin({u"init"_s, server.uri()}).exitCode, 0);
            rt::Connection db;
            db.openServer(server.uri());
            db.exec(QString::fromUtf8(sql));
            return server.uri();
        };
    };
    const RefusedTarget cases[] = {
        {"a file with an organisation",
         [](test::ServerDatabase&, const QString& file) {
             test::createRegister(file, [](rt::Connection& db) {
                 db.exec(u"INSERT INTO organisations (shortname) VALUES ('Своя')"_s);
             });
             return file;
         },
         "уже есть строки реестра (в таблице organisations строк: 1)"},
        {"a server register with a supervisor",
         serverWith("INSERT INTO supervisors (name) VALUES ('Петров')"),
         "уже есть строки реестра (в таблице supervisors строк: 1)"},
        {"a server database with some of the tables", serverWith("DROP TABLE names"),
         "есть не все таблицы реестра (нет names)"},
        {"the source itself", [&](test::ServerDatabase&, const QString&) { return original; },
         "одна и та же база данных"},
    };
    int n = 0;
    for (const RefusedTarget& c : cases) {
        SCOPED_TRACE(c.name);
        test::ServerDatabase server;
        const QString target = c.make(server, work.file(u"target%1.sdb"_s.arg(++n)));
        const qlonglong before = scalar(target, u"SELECT count(*) FROM branches"_s);
        const test::AdminRun r = copy(original, target);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(u"не изменена"_s)) << r.err.toStdString();
        EXPECT_EQ(scalar(target, u"SELECT count(*) FROM branches"_s), before);
    }
}

TEST_F(RegisterCopy, AMismatchOnTheTargetRollsTheCopyBack)
{
    // A server whose trigger changes a name as it is stored.
    test::ServerDatabase server;
    ASSERT_EQ(test::runAdmin({u"init"_s, server.uri()}).exitCode, 0);
    {
        rt::Connection db;
        db.openServer(server.uri());
        db.exec(uR"(CREATE FUNCTION shorten() RETURNS trigger LANGUAGE plpgsql AS $$
                    BEGIN NEW.fullname := left(NEW.fullname, 3); RETURN NEW; END $$)"_s);
        db.exec(u"CREATE TRIGGER shorten BEFORE INSERT ON names FOR EACH ROW EXECUTE FUNCTION shorten()"_s);
    }
    const qlonglong classifier = scalar(server.uri(), u"SELECT count(*) FROM branches"_s);
    const test::AdminRun r = copy(original, server.uri());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(u"Таблица names в копии не совпадает"_s)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(u"контрольные суммы различаются"_s)) << r.err.toStdString();
    EXPECT_EQ(scalar(server.uri(), u"SELECT count(*) FROM organisations"_s), 0);
    EXPECT_EQ(scalar(server.uri(), u"SELECT count(*) FROM branches"_s), classifier);

    // A file whose trigger adds a row.
    const QString file = work.file(u"target.sdb"_s);
    test::createRegister(file, [](rt::Connection& db) {
        db.exec(u"CREATE TRIGGER twice AFTER INSERT ON seminars WHEN NEW.id < 100 BEGIN "
                u"INSERT INTO seminars (id, topic) VALUES (NEW.id + 100, 'лишний'); END"_s);
    });
    const test::AdminRun f = copy(original, file);
    EXPECT_EQ(f.exitCode, 1);
    EXPECT_TRUE(
        f.err.contains(u"Таблица seminars в копии не совпадает с исходной: строк в источнике 1, в копии 2"_s))
        << f.err.toStdString();
    EXPECT_EQ(scalar(file, u"SELECT count(*) FROM organisations"_s), 0);
}

struct BrokenScript {
    const char* name;
    std::function<void(QByteArray&)> change;
    const char* says;
    bool keepChecksum = false;
};

TEST_F(RegisterCopy, RestoreOnAServerKeepsEveryCheckOfAFile)
{
    const QString script = backupOf(original, u"copy.sql"_s);
    const QByteArray good = test::readFile(script);
    const QByteArray sum = test::readFile(script + u".sha256"_s);
    // The script is in Windows-1251.
    const auto encoded = [](const char* utf8) { return rt::cp1251::encode(QString::fromUtf8(utf8)); };
    const auto replace = [&](const char* from, const char* to) {
        return [=](QByteArray& s) {
            ASSERT_TRUE(s.contains(encoded(from))) << from;
            s.replace(encoded(from), encoded(to));
        };
    };
    const auto append = [&](const char* text) { return [=](QByteArray& s) { s += encoded(text); }; };
    const BrokenScript cases[] = {
        {"a function call", replace("'Архив'", "upper('x')"), "не является постоянным значением"},
        {"a sub-query", replace("'Архив'", "(SELECT title FROM branches)"),
         "не является постоянным значением"},
        {"a column list", replace("INSERT INTO seminars VALUES", "INSERT INTO seminars (id) VALUES"),
         "без списка столбцов"},
        {"a condition", replace("DELETE FROM names;", "DELETE FROM names WHERE id > 0;"), "без условий"},
        {"a transaction", append("COMMIT;\r\n"), "не должен управлять транзакциями"},
        {"another statement", append("DROP TABLE names;\r\n"), "допустимы только команды"},
        {"a statement cut off inside a text", append("INSERT INTO names VALUES (9, 1, 'x;\r\n"),
         "обрывается посреди команды"},
        {"too few values", append("INSERT INTO supervisors VALUES (9, 'x');\r\n"), "столбцов"},
        {"a table the target has not", append("DELETE FROM chairs;\r\n"), "таблицы chairs нет"},
        {"a value the column refuses", replace("'2023-05-06'", "'вчера'"), "строка"},
        {"a changed script", replace("'Архив'", "'Архив1'"), "контрольная сумма не совпадает", true},
    };
    for (const BrokenScript& c : cases) {
        SCOPED_TRACE(c.name);
        test::ServerDatabase server;
        ASSERT_EQ(test::runAdmin({u"init"_s, server.uri()}).exitCode, 0);
        const qlonglong classifier = scalar(server.uri(), u"SELECT count(*) FROM branches"_s);
        QByteArray broken = good;
        c.change(broken);
        test::writeFile(script, broken);
        if (c.keepChecksum)
            test::writeFile(script + u".sha256"_s, sum);
        else
            QFile::remove(script + u".sha256"_s);
        for (const QStringList& args : {QStringList{u"restore"_s, script, server.uri()},
                                        QStringList{u"restore"_s, u"--dry-run"_s, script, server.uri()}}) {
            const test::AdminRun r = test::runAdmin(args);
            EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(u"База данных не изменена."_s)) << r.err.toStdString();
        }
        EXPECT_EQ(scalar(server.uri(), u"SELECT count(*) FROM branches"_s), classifier);
        EXPECT_EQ(scalar(server.uri(), u"SELECT count(*) FROM organisations"_s), 0);
    }
}

// A row the server refuses is named by its own line, in whichever block and
// place of the block it stands, by the restore and the dry run alike.
TEST_F(RegisterCopy, RestoreOnAServerNamesTheLineOfARowItRefuses)
{
    {
        // A block longer than one piece of the stream to the server.
        rt::Connection db;
        db.open(original, rt::Connection::Options{});
        db.exec(u"WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                u"INSERT INTO seminars (id, org_id, topic) SELECT i, 1, 'Тема ' || i FROM n"_s);
    }
    const QString script = backupOf(original, u"copy.sql"_s);
    const QByteArray good = test::readFile(script);
    QFile::remove(script + u".sha256"_s);
    const auto lineOf = [&](const QByteArray& text) {
        const qsizetype at = good.indexOf(text);
        EXPECT_GE(at, 0) << text.toStdString();
        return int(good.left(at).count('\n')) + 1;
    };
    const QByteArray manyLines = "'" + QByteArray("\r\n").repeated(300) + "'";
    struct {
        const char* name;
        QByteArray from, to;
        const char* says;
        int linesAfter = 0; // the row refused: lines after the start of from
    } cases[] = {
        {"a date the column refuses", "'2023-05-06'", "'вчера'", "вчера"},
        {"a key stored already, the block's second row", "INSERT INTO organisations VALUES (2,",
         "INSERT INTO organisations VALUES (1,", "organisations_pkey"},
        {"a key stored already, far into the block", "INSERT INTO seminars VALUES (2900,",
         "INSERT INTO seminars VALUES (1,", "seminars_pkey"},
        {"a text for a number", "INSERT INTO seminars VALUES (2901, 1,",
         "INSERT INTO seminars VALUES (2901, 'один',", "один"},
        {"a key stored already after a text of 300 lines",
         "'Тема 2899', NULL);\r\nINSERT INTO seminars VALUES (2900,",
         manyLines + ", NULL);\r\nINSERT INTO seminars VALUES (1,", "seminars_pkey", 301},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ServerDatabase server;
        ASSERT_EQ(test::runAdmin({u"init"_s, server.uri()}).exitCode, 0);
        // The script is in Windows-1251.
        const QByteArray from = rt::cp1251::encode(QString::fromUtf8(c.from));
        const int line = lineOf(from) + c.linesAfter;
        test::writeFile(script, QByteArray(good).replace(from, rt::cp1251::encode(QString::fromUtf8(c.to))));
        for (const QStringList& args : {QStringList{u"restore"_s, script, server.uri()},
                                        QStringList{u"restore"_s, u"--dry-run"_s, script, server.uri()}}) {
            const test::AdminRun r = test::runAdmin(args);
            EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
            EXPECT_TRUE(r.err.contains(u"строка %1: "_s.arg(line))) << line << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(u"База данных не изменена."_s)) << r.err.toStdString();
        }
        EXPECT_EQ(scalar(server.uri(), u"SELECT count(*) FROM seminars"_s), 0);
    }
}

} // namespace
