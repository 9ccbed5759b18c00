#include "data/CodeLists.h"
#include "data/NameRules.h"
#include "data/Schema.h"
#include "runtime/sqlite/Sqlite.h"
#include "runtime/text/Cp1251.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using test::AdminRun;

AdminRun admin(const QStringList& args)
{
    return test::runAdmin(args);
}

void openExisting(rt::Connection& db, const QString& path)
{
    db.open(path, rt::Connection::Options{});
}

qlonglong scalar(rt::Connection& db, const QString& sql)
{
    rt::Statement st = db.prepare(sql);
    if (!st.step()) {
        ADD_FAILURE() << "no row: " << sql.toStdString();
        return -1;
    }
    return st.int64(0);
}

QStringList folderEntries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(AdminInit, MakesTheFolderAndAnEmptyRegister)
{
    test::ScopedWorkDir work;
    const QString dir = work.file(u"new/archive"_s);
    const AdminRun r = admin({u"init"_s, dir});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // A complete working folder: the settings, the address lists and the
    // report templates the package ships in share/talven, beside the register.
    EXPECT_EQ(folderEntries(dir), (QStringList{u"cities.dat"_s, u"list.xlsx"_s, u"regions.dat"_s,
                                               u"summary.xlsx"_s, u"talven.ini"_s, u"talvendata.sdb"_s}));
    for (const QString& t :
         {u"talven.ini"_s, u"cities.dat"_s, u"regions.dat"_s, u"list.xlsx"_s, u"summary.xlsx"_s})
        EXPECT_EQ(test::readFile(dir + u'/' + t),
                  test::readFile(QStringLiteral(TALVEN_TEMPLATES_DIR "/") + t))
            << t.toStdString();
    rt::Connection db;
    openExisting(db, dir + u"/talvendata.sdb"_s);
    // No organisation or supervisor yet; the branch classifier to file them under.
    for (const QString& table : data::requiredTables()) {
        EXPECT_TRUE(db.tableExists(table)) << table.toStdString();
        if (table != u"branches") {
            EXPECT_EQ(scalar(db, u"SELECT count(*) FROM %1"_s.arg(table)), 0) << table.toStdString();
        }
    }
    EXPECT_GT(scalar(db, u"SELECT count(*) FROM branches WHERE parent_id = 0"_s), 0);
    EXPECT_EQ(scalar(db, u"SELECT count(*) FROM branches b WHERE parent_id <> 0 AND NOT EXISTS "
                         u"(SELECT 1 FROM branches p WHERE p.id = b.parent_id AND p.parent_id = 0)"_s),
              0)
        << "every sub-branch under a first-level branch";
    // Codes 1, 2, ... among the children of each parent, as new branches are numbered.
    EXPECT_EQ(scalar(db, u"SELECT count(*) FROM branches b WHERE code <> (SELECT count(*) FROM branches c "
                         u"WHERE c.parent_id = b.parent_id AND c.id <= b.id)"_s),
              0);
    EXPECT_GT(scalar(db, u"SELECT count(*) FROM branches WHERE parent_id <> 0"_s), 0);
}

// Neither command may open, change or replace a file that is already there,
// whether it is a register, an empty file or something else.
TEST(AdminInit, InitAndDemoRefuseAnExistingDatabaseFile)
{
    struct Case {
        const char* name;
        QStringList command;
        bool registerFile; // a real register with one branch
        QByteArray bytes;  // else a file with these bytes
    };
    const QList<Case> cases{
        {"init over a register", {u"init"_s}, true, {}},
        {"init over an empty file", {u"init"_s}, false, {}},
        {"init over another file", {u"init"_s}, false, "not a database"_ba},
        {"demo over a register", {u"demo"_s}, true, {}},
        {"demo over another file", {u"demo"_s, u"--organisations"_s, u"5"_s}, false, "not a database"_ba},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedWorkDir work;
        const QString path = work.file(u"talvendata.sdb"_s);
        if (c.registerFile) {
            rt::Connection db;
            rt::Connection::Options o;
            o.create = true;
            db.open(path, o);
            data::createSchema(db);
            db.exec(u"INSERT INTO branches (title, code, parent_id) VALUES ('Своя', 1, 0)"_s);
        } else {
            test::writeFile(path, c.bytes);
        }
        const QByteArray before = test::readFile(path);

        QStringList args = c.command;
        args.insert(1, work.path());
        const AdminRun r = admin(args);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(u"talvendata.sdb"_s)) << r.err.toStdString();
        EXPECT_EQ(test::readFile(path), before);
        EXPECT_EQ(folderEntries(work.path()), QStringList{u"talvendata.sdb"_s}) << "nothing else is written";
    }
}

TEST(AdminInit, BadArgumentsCreateNothing)
{
    test::ScopedWorkDir work;
    const QList<QStringList> cases{
        {u"init"_s},
        {u"init"_s, work.path(), u"extra"_s},
        {u"demo"_s},
        {u"demo"_s, work.path(), u"--organisations"_s},
        {u"demo"_s, work.path(), u"--organisations"_s, u"many"_s},
        {u"demo"_s, work.path(), u"--organisations"_s, u"-3"_s},
        {u"demo"_s, work.path(), u"--colour"_s},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const AdminRun r = admin(args);
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString(); // usage error
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_TRUE(folderEntries(work.path()).isEmpty());
    }
}

// One small demo register, made once for the checks below.
class AdminDemo : public ::testing::Test {
protected:
    static constexpr int Organisations = 250;

    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        const AdminRun r =
            admin({u"demo"_s, dir->filePath(u"reg"_s), u"--organisations"_s, QString::number(Organisations)});
        // Reported by every test's SetUp: a failure here alone would show the
        // tests as skipped, not failed.
        failure = r.exitCode == 0 ? QString() : u"demo exited with %1: %2"_s.arg(r.exitCode).arg(r.err);
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        ASSERT_TRUE(dir && QFileInfo::exists(file(u"talvendata.sdb"_s)));
        openExisting(db, file(u"talvendata.sdb"_s));
    }

    static QString file(const QString& name) { return dir->filePath(u"reg/"_s + name); }
    qlonglong count(const QString& sql) { return scalar(db, sql); }

    static inline QTemporaryDir* dir = nullptr;
    static inline QString failure;
    rt::Connection db;
};

TEST_F(AdminDemo, ClassifierAndSupervisorsAreBelievable)
{
    const qlonglong branches = count(u"SELECT count(*) FROM branches WHERE parent_id = 0"_s);
    EXPECT_GE(branches, 8);
    EXPECT_LE(branches, 15);
    // Every first-level branch has 2 to 6 sub-branches, coded 1.. among siblings.
    EXPECT_EQ(count(u"SELECT count(*) FROM branches b WHERE parent_id = 0 AND "
                    u"(SELECT count(*) FROM branches s WHERE s.parent_id = b.id) NOT BETWEEN 2 AND 6"_s),
              0);
    EXPECT_EQ(count(u"SELECT count(*) FROM branches WHERE parent_id <> 0 AND "
                    u"parent_id NOT IN (SELECT id FROM branches WHERE parent_id = 0)"_s),
              0);
    EXPECT_EQ(count(u"SELECT count(*) FROM (SELECT parent_id, max(code) AS m, count(*) AS n FROM branches "
                    u"GROUP BY parent_id) WHERE m <> n"_s),
              0);
    EXPECT_EQ(count(u"SELECT count(*) FROM branches WHERE title = 'Образование' AND parent_id = 0"_s), 1);

    EXPECT_GE(count(u"SELECT count(*) FROM supervisors"_s), 6);
    EXPECT_EQ(count(u"SELECT count(*) FROM supervisors WHERE position NOT IN "
                    u"('Главный специалист', 'Ведущий специалист', 'Специалист 1-ой категории') "
                    u"OR name NOT LIKE '% % %'"_s),
              0);
    EXPECT_EQ(
        count(u"SELECT count(*) FROM organisations WHERE kurator_id NOT IN (SELECT id FROM supervisors)"_s),
        0);
}

TEST_F(AdminDemo, OrganisationsAreNumberedAndCodedWithinTheirSubBranch)
{
    EXPECT_EQ(count(u"SELECT count(*) FROM organisations"_s), Organisations);
    // The sub-branch belongs to the branch; nobody is unclassified.
    EXPECT_EQ(count(u"SELECT count(*) FROM organisations o LEFT JOIN branches s ON s.id = o.subbranch "
                    u"WHERE s.id IS NULL OR s.parent_id <> o.branch"_s),
              0);
    // Numbers run 1..n in every sub-branch without gaps or doubles.
    EXPECT_EQ(count(u"SELECT count(*) FROM (SELECT subbranch, count(*) AS n, count(DISTINCT num) AS d, "
                    u"min(num) AS lo, max(num) AS hi FROM organisations GROUP BY subbranch) "
                    u"WHERE n <> d OR lo <> 1 OR hi <> n"_s),
              0);

    rt::Statement st =
        db.prepare(u"SELECT o.code, b.code, s.code, o.num, o.shortname FROM organisations o "
                   u"JOIN branches s ON s.id = o.subbranch JOIN branches b ON b.id = o.branch"_s);
    int rows = 0;
    while (st.step()) {
        ++rows;
        const QString expected = u"%1.%2-%3"_s.arg(st.int64(1), 2, 10, QChar(u'0'))
                                     .arg(st.int64(2), 2, 10, QChar(u'0'))
                                     .arg(st.int64(3));
        EXPECT_EQ(st.text(0), expected);
        EXPECT_FALSE(st.text(4).isEmpty());
    }
    EXPECT_EQ(rows, Organisations);
}

TEST_F(AdminDemo, ValuesComeFromTheCodeLists)
{
    auto codesOf = [](const codes::List& list) {
        QStringList l;
        for (const codes::Item& i : list)
            l << QString::number(i.code);
        return l.join(u", "_s);
    };
    const QList<std::pair<QString, QString>> checks{
        {u"organisations"_s, u"ownership NOT IN (%1)"_s.arg(codesOf(codes::ownership()))},
        {u"organisations"_s, u"profile NOT IN (%1)"_s.arg(codesOf(codes::profile()))},
        {u"organisations"_s, u"form_recieve NOT IN (%1)"_s.arg(codesOf(codes::formReceive()))},
        {u"organisations"_s, u"storage NOT IN (%1)"_s.arg(codesOf(codes::storage()))},
        {u"organisations"_s, u"heating NOT IN (%1)"_s.arg(codesOf(codes::heating()))},
        {u"organisations"_s, u"stellage NOT IN (%1)"_s.arg(codesOf(codes::shelving()))},
        {u"organisations"_s, u"boards NOT IN (%1)"_s.arg(codesOf(codes::cabinets()))},
        {u"organisations"_s, u"doctypes NOT BETWEEN 0 AND 1023 OR doctypes IS NULL"_s},
        {u"organisations"_s, u"arch_workload NOT BETWEEN 0 AND 100 OR arch_workload % 10 <> 0"_s},
        {u"organisations"_s,
         u"NOT (fire_signals IN (0, 1) AND intr_signals IN (0, 1) AND reading_hall IN (0, 1) AND th_regime IN (0, 1))"_s},
        // The storage term follows the form of ownership.
        {u"organisations"_s, u"ownership = 1 AND store_years <> 15 OR ownership = 2 AND store_years <> 10 OR "
                             u"ownership = 3 AND store_years <> 5 OR "
                             u"ownership = 4 AND store_years NOT BETWEEN 1 AND 15 AND store_years <> 255"_s},
        {u"organisations"_s, u"date_of_origin IS NOT NULL AND date(date_of_origin) IS NOT date_of_origin"_s},
        {u"documents"_s, u"doctype NOT IN (%1)"_s.arg(codesOf(codes::documentType()))},
        {u"documents"_s, u"epmk_total > total OR date_s > date_e"_s},
        {u"events"_s, u"type NOT IN (%1)"_s.arg(codesOf(codes::checkType()))},
        {u"events"_s, u"result NOT IN (%1)"_s.arg(codesOf(codes::checkResult()))},
        {u"events"_s, u"date IS NULL OR date(date) IS NOT date"_s},
    };
    for (const auto& [table, bad] : checks)
        EXPECT_EQ(count(u"SELECT count(*) FROM %1 WHERE %2"_s.arg(table, bad)), 0) << bad.toStdString();

    // Every detail row belongs to an organisation, and each kind of detail occurs.
    for (const QString& table : {u"documents"_s, u"losses"_s, u"events"_s, u"seminars"_s, u"names"_s}) {
        EXPECT_EQ(
            count(u"SELECT count(*) FROM %1 WHERE org_id NOT IN (SELECT id FROM organisations)"_s.arg(table)),
            0)
            << table.toStdString();
        EXPECT_GT(count(u"SELECT count(*) FROM %1"_s.arg(table)), 0) << table.toStdString();
    }
}

TEST_F(AdminDemo, NextCheckIsTheLatestCheckWithAResult)
{
    EXPECT_EQ(count(u"SELECT count(*) FROM organisations o WHERE nextcheck IS NOT "
                    u"(SELECT max(date) FROM events e WHERE e.org_id = o.id AND e.result IS NOT NULL)"_s),
              0);
    // Both control views on checks have something to show, and planned
    // checks (no result yet) exist without moving nextcheck.
    EXPECT_GT(count(u"SELECT count(*) FROM organisations WHERE nextcheck IS NOT NULL"_s), 0);
    EXPECT_GT(count(u"SELECT count(*) FROM organisations WHERE nextcheck IS NULL"_s), 0);
    EXPECT_GT(count(u"SELECT count(*) FROM events WHERE result IS NULL"_s), 0);
}

TEST_F(AdminDemo, SomeButNotAllOrganisationsAreBehind)
{
    const int y = QDate::currentDate().year();
    // The conditions of the control views, for this year.
    const QStringList views{
        u"date_movement < (%1 - store_years)"_s.arg(y - 1),
        u"date_description < %1"_s.arg(y - 3),
        u"year_transfer_ls < (%1 - store_years)"_s.arg(y - 1),
        u"(date_nomenclature < %1 OR date_nomenclature IS NULL)"_s.arg(y - 4),
        u"date_instruction IS NULL"_s,
    };
    for (const QString& view : views) {
        const qlonglong n = count(u"SELECT count(*) FROM organisations WHERE "_s + view);
        EXPECT_GT(n, 0) << view.toStdString();
        EXPECT_LT(n, Organisations / 2) << view.toStdString();
    }
    // Kept until liquidation: an old transfer year and still no debtor.
    EXPECT_GT(count(u"SELECT count(*) FROM organisations WHERE store_years = 255"_s), 0);
    EXPECT_EQ(
        count(
            u"SELECT count(*) FROM organisations WHERE date_movement > %1 OR date_description > %1"_s.arg(y)),
        0);
}

TEST_F(AdminDemo, WritesSettingsAndAddressListsInWindows1251WithCrLf)
{
    const struct {
        QString name;
        QStringList firstLines;
    } files[] = {
        {u"talven.ini"_s, {u"[COMMON]"_s, u"profile=2"_s}},
        {u"cities.dat"_s, {u"Пермь"_s, u"Березники"_s}},
        {u"regions.dat"_s, {u"Верещагинский район"_s}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name.toStdString());
        const QByteArray bytes = test::readFile(file(f.name));
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << "every line ends with CR LF";
        EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n"));
        EXPECT_FALSE(bytes.contains("\r\n\r\n")) << "no empty entries";
        const QStringList lines = rt::cp1251::decode(bytes).split(u"\r\n"_s);
        EXPECT_EQ(lines.mid(0, f.firstLines.size()), f.firstLines);
    }
    // Single bytes, not UTF-8: "Пермь" is CF E5 F0 EC FC.
    EXPECT_TRUE(test::readFile(file(u"cities.dat"_s)).startsWith("\xCF\xE5\xF0\xEC\xFC\r\n"));
}

TEST_F(AdminDemo, AddressesUseTheListedTowns)
{
    const QStringList towns = rt::cp1251::decode(test::readFile(file(u"cities.dat"_s))).split(u"\r\n"_s);
    rt::Statement st = db.prepare(u"SELECT address FROM organisations"_s);
    while (st.step()) {
        // street, house, town, [district,] region, postcode
        const QStringList parts = st.text(0).split(u", "_s);
        ASSERT_GE(parts.size(), 5) << st.text(0).toStdString();
        EXPECT_TRUE(towns.contains(parts[2])) << st.text(0).toStdString();
    }
}

TEST(AdminDemoRuns, SameRegisterEveryTimeAndOwnSettingsKept)
{
    test::ScopedWorkDir work;
    // A settings file of the user's own is left as it is.
    QDir().mkpath(work.file(u"b"_s));
    test::writeFile(work.file(u"b/talven.ini"_s), "[COMMON]\r\nprofile=5\r\n"_ba);
    // So is a template of the user's own design.
    test::writeFile(work.file(u"b/summary.xlsx"_s), "own"_ba);
    for (const QString& d : {u"a"_s, u"b"_s}) {
        const AdminRun r = admin({u"demo"_s, work.file(d), u"--organisations=40"_s});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }

    EXPECT_EQ(test::readFile(work.file(u"b/talven.ini"_s)), "[COMMON]\r\nprofile=5\r\n"_ba);
    EXPECT_EQ(test::readFile(work.file(u"b/summary.xlsx"_s)), "own"_ba);
    EXPECT_EQ(test::readFile(work.file(u"a/list.xlsx"_s)), test::readFile(work.file(u"b/list.xlsx"_s)));
    EXPECT_EQ(test::readFile(work.file(u"a/summary.xlsx"_s)),
              test::readFile(QStringLiteral(TALVEN_TEMPLATES_DIR "/summary.xlsx")));
    EXPECT_EQ(test::readFile(work.file(u"a/cities.dat"_s)), test::readFile(work.file(u"b/cities.dat"_s)));

    rt::Connection a;
    rt::Connection b;
    openExisting(a, work.file(u"a/talvendata.sdb"_s));
    openExisting(b, work.file(u"b/talvendata.sdb"_s));
    for (const QString& table : data::requiredTables()) {
        SCOPED_TRACE(table.toStdString());
        const QString sql = u"SELECT * FROM %1 ORDER BY id"_s.arg(table);
        rt::Statement sa = a.prepare(sql);
        rt::Statement sb = b.prepare(sql);
        int rows = 0;
        for (;;) {
            const bool more = sa.step();
            ASSERT_EQ(more, sb.step());
            if (!more)
                break;
            ++rows;
            for (int c = 0; c < sa.columnCount(); ++c)
                ASSERT_EQ(sa.value(c), sb.value(c)) << "row " << rows << " column " << c;
        }
    }
}

} // namespace

namespace {

// init on a server database: the register's tables (the same as in a file,
// typed for the server), my_lower as a function of the server, and a second
// init refused without a change.
TEST(AdminInitServer, MakesTheTablesOnceAndLowerCasesLikeTheProgram)
{
    test::ServerDatabase server;
    const AdminRun r = admin({u"init"_s, server.uri()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // One transaction: no word from the server about a second one.
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    rt::Connection db;
    db.openServer(server.uri());
    for (const QString& table : data::requiredTables())
        EXPECT_TRUE(db.tableExists(table)) << table.toStdString();
    rt::Statement lower(db, u"SELECT my_lower(?)"_s);
    lower.bind(1, u"ЁЖИК Ёлка ÄÖ Straße"_s);
    ASSERT_TRUE(lower.step());
    EXPECT_EQ(lower.text(0), u"ЁЖИК Ёлка ÄÖ Straße"_s.toLower());
    // The name search's functions, with the program's rule.
    rt::Statement names(db, u"SELECT name_fold(?1), name_key(?1)"_s);
    names.bind(1, u"ООО «Дом-Быта»"_s);
    ASSERT_TRUE(names.step());
    EXPECT_EQ(names.text(0), data::foldName(u"ООО «Дом-Быта»"_s));
    EXPECT_EQ(names.text(1), data::nameKey(u"ООО «Дом-Быта»"_s));
    rt::Statement ins(db, u"INSERT INTO organisations (shortname, arch_area) VALUES (?, ?)"_s);
    ins.bind(1, u"Архив"_s).bind(2, 12.25).exec();
    EXPECT_EQ(db.lastInsertRowId(), 1);
    EXPECT_EQ(scalar(db, u"SELECT count(*) FROM organisations WHERE arch_area = 12.25"_s), 1);

    const AdminRun again = admin({u"init"_s, server.uri()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(u"уже есть таблица"_s)) << again.err.toStdString();
    EXPECT_EQ(scalar(db, u"SELECT count(*) FROM organisations"_s), 1);
}

// export writes a zip of records or the register as a workbook, from a file
// or a server, and refuses any other kind of file without writing one.
TEST(AdminExport, RecordsOrWorkbookByTheFilesKind)
{
    test::ScopedWorkDir work;
    test::ServerDatabase server;
    ASSERT_EQ(admin({u"init"_s, server.uri()}).exitCode, 0);
    test::createRegister(work.file(u"talvendata.sdb"_s), [](rt::Connection& db) {
        db.exec(
            u"INSERT INTO organisations (code, shortname) VALUES ('01.01-1', 'Архив'), ('01.01-2', 'Музей')"_s);
    });
    struct Case {
        QString db, target;
        int exitCode;
        QString out;
    };
    const Case cases[] = {
        {work.file(u"talvendata.sdb"_s), work.file(u"records.zip"_s), 0, u"Записей EAC-CPF: 2\n"_s},
        {work.file(u"talvendata.sdb"_s), work.file(u"register.XLSX"_s), 0, u"Организаций в книге: 2\n"_s},
        {server.uri(), work.file(u"server.zip"_s), 0, u"Записей EAC-CPF: 0\n"_s},
        {work.file(u"talvendata.sdb"_s), work.file(u"records.csv"_s), 2, {}},
        {work.file(u"missing.sdb"_s), work.file(u"missing.zip"_s), 1, {}},
    };
    for (const Case& c : cases) {
        const AdminRun r = admin({u"export"_s, c.db, c.target});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.target.toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(r.out, c.out) << c.target.toStdString();
        EXPECT_EQ(QFileInfo::exists(c.target), c.exitCode == 0) << c.target.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(work.file(u"missing.sdb"_s))) << "a missing register is not created";
    const AdminRun csv = admin({u"export"_s, work.file(u"talvendata.sdb"_s), work.file(u"records.csv"_s)});
    EXPECT_TRUE(csv.err.contains(u"выгрузка возможна в файл .zip"_s)) << csv.err.toStdString();
}

} // namespace

namespace {

// A server database whose role logs in with a password no password file gives.
class AdminServerLogin : public ::testing::Test {
protected:
    test::ScopedWorkDir work;
    test::ScopedPasswordFile noPasswordFile{work.file(u"no-pgpass"_s)};
    test::PasswordRole role{u"Верный-пароль-7"_s};
    test::ServerDatabase database;
    const QString uri = role.uri(database.uri());
};

// Without a terminal nothing is asked: the command fails at once and says
// where the password goes.
TEST_F(AdminServerLogin, WithoutATerminalRefusesAndNamesThePasswordFile)
{
    const AdminRun r = admin({u"init"_s, uri});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, u"Нет подключения к серверу базы данных %1. Сервер требует пароль. talven-admin "
                     u"спрашивает пароль только на терминале, а его стандартный ввод — не терминал: запишите "
                     u"пароль в файл ~/.pgpass (или в файл, названный переменной PGPASSFILE).\n"_s.arg(uri));
}

// On a terminal (a pseudo-terminal of script(1)) the password is asked without
// echo, asked again after a refusal with the server's reason, and the command
// goes on with the right one.
TEST_F(AdminServerLogin, OnATerminalAsksWithoutEchoUntilThePasswordIsRight)
{
    const QString program = qEnvironmentVariable("TALVEN_ADMIN");
    ASSERT_FALSE(program.isEmpty());
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(u"script"_s, {u"-qefc"_s, u"'%1' init '%2'"_s.arg(program, uri), u"/dev/null"_s});
    QByteArray seen;
    // Waits until the terminal shows the prompt for the count-th time.
    const auto waitForPrompt = [&](int count) {
        for (int i = 0; i < 600 && seen.count("Пароль для подключения к серверу") < count; ++i) {
            p.waitForReadyRead(100);
            seen += p.readAll();
        }
        return seen.count("Пароль для подключения к серверу") >= count;
    };
    ASSERT_TRUE(waitForPrompt(1)) << seen.toStdString();
    p.write("не-тот-пароль\n");
    ASSERT_TRUE(waitForPrompt(2)) << seen.toStdString();
    p.write("Верный-пароль-7\n");
    ASSERT_TRUE(p.waitForFinished(60'000));
    seen += p.readAll();
    EXPECT_EQ(p.exitCode(), 0) << seen.toStdString();
    const QString shown = QString::fromUtf8(seen);
    EXPECT_TRUE(shown.contains(u"Сервер не принял пароль пользователя «%1»."_s.arg(role.name())))
        << seen.toStdString();
    EXPECT_TRUE(shown.contains(u"Созданы таблицы реестра"_s)) << seen.toStdString();
    EXPECT_FALSE(shown.contains(u"не-тот-пароль"_s)) << seen.toStdString();
    EXPECT_FALSE(shown.contains(u"Верный-пароль-7"_s)) << seen.toStdString();
}

// Ctrl+C while the password is asked ends the command and gives the terminal
// its echo back: the user's shell must not be left typing blind.
TEST_F(AdminServerLogin, CtrlCAtThePasswordQuestionGivesTheEchoBack)
{
    const QByteArray program = qEnvironmentVariable("TALVEN_ADMIN").toLocal8Bit();
    ASSERT_FALSE(program.isEmpty());
    const QByteArray target = uri.toLocal8Bit();
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(program.constData(), program.constData(), "init", target.constData(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    QByteArray seen;
    for (int i = 0; i < 600 && !seen.contains("Пароль для подключения к серверу"); ++i) {
        pollfd readable{terminal, POLLIN, 0};
        if (poll(&readable, 1, 100) > 0) {
            char buffer[512];
            const ssize_t n = read(terminal, buffer, sizeof buffer);
            if (n <= 0)
                break;
            seen.append(buffer, n);
        }
    }
    ASSERT_TRUE(seen.contains("Пароль для подключения к серверу")) << seen.toStdString();
    termios asking{};
    ASSERT_EQ(tcgetattr(terminal, &asking), 0);
    EXPECT_FALSE(asking.c_lflag & ECHO);

    const char interrupt = char(asking.c_cc[VINTR]);
    ASSERT_EQ(write(terminal, &interrupt, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    termios after{};
    ASSERT_EQ(tcgetattr(terminal, &after), 0);
    EXPECT_TRUE(after.c_lflag & ECHO);
    close(terminal);
}

} // namespace
