#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace rt {
class Connection;
}

// Readable values in test failure messages.
void PrintTo(const QString& s, std::ostream* os);
void PrintTo(const QStringList& l, std::ostream* os);
void PrintTo(const QVariant& v, std::ostream* os);

namespace test {

// A fresh temporary folder that is also the process's current directory for
// the lifetime of the object (the program looks up its files there).
class ScopedWorkDir {
public:
    ScopedWorkDir();
    ~ScopedWorkDir();
    ScopedWorkDir(const ScopedWorkDir&) = delete;
    ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Makes a new register at path with the schema the administrator's tool
// uses, then lets seed add the rows a test starts with.
void createRegister(const QString& path, const std::function<void(rt::Connection&)>& seed = {});

// The database engines every data test runs on.
enum class Engine { File, Server };
// "File" or "Server" where a fixture over the bare engines prints its case.
void PrintTo(Engine engine, std::ostream* os);

// One case of a fixture whose cases run on both engines: the engine and, for
// a fixture with a table of cases, the row of the table.
struct EngineCase {
    Engine engine = Engine::File;
    std::shared_ptr<const void> row; // null: no table
    std::string name;                // the row's name in the case's name
};
void PrintTo(const EngineCase& c, std::ostream* os);
// The name of a case's engine ("File", "Server") for INSTANTIATE_TEST_SUITE_P,
// for the fixtures over EngineCase and for those over the bare engines.
struct EngineNamer {
    std::string operator()(const ::testing::TestParamInfo<EngineCase>& info) const;
    std::string operator()(const ::testing::TestParamInfo<Engine>& info) const;
};
inline constexpr EngineNamer engineName{};

// The rows of a table of cases, each on the engine; name(row) names it.
template <class Row, class Name>
std::vector<EngineCase> onEngine(Engine engine, const std::vector<Row>& rows, Name name)
{
    std::vector<EngineCase> cases;
    for (const Row& r : rows)
        cases.push_back({engine, std::make_shared<const Row>(r), std::string(name(r))});
    return cases;
}
std::string caseName(const ::testing::TestParamInfo<EngineCase>& info);

// A fixture whose cases run on both engines (TEST_P, with
// TALVEN_ON_BOTH_ENGINES(Fixture) once in the test program), or on the file
// alone (TEST_F: the cases about the file itself).
class EngineTest : public ::testing::TestWithParam<EngineCase> {
protected:
    // The engine of the running case.
    Engine engine() const;
    bool onServer() const { return engine() == Engine::Server; }
    // The row of the table of cases the running case has.
    template <class Row> const Row& row() const { return *static_cast<const Row*>(GetParam().row.get()); }
};

// A fresh empty database of its own on the throw-away test server that the
// test run starts (scripts/pg-test-server.sh), dropped when the object goes.
class ServerDatabase {
public:
    // A copy of the template database (an empty one by default).
    explicit ServerDatabase(const QString& templateName = QStringLiteral("template0"));
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    // A postgresql:// URI of the database.
    const QString& uri() const { return uri_; }

    // The test server's URI (its database "postgres").
    static QString server();

private:
    QString name_;
    QString uri_;
};

// One run of the administrator's tool named by TALVEN_ADMIN. A tool that
// cannot be run gives exit code -1 and the reason in err (no test failure of
// its own, so that it also works in a suite set-up).
struct AdminRun {
    int exitCode = -1;
    QString out;
    QString err;
};
AdminRun runAdmin(const QStringList& args);

// A new empty database on the engine, opened on db: a new file at path, or
// a database of its own on the test server (dropped with the object). Tables
// a test makes declare their key as key() and their reals as real().
class EmptyDatabase {
public:
    EmptyDatabase(Engine engine, const QString& path, rt::Connection& db, int busyTimeoutMs = 0);

    // The file's path or the server database's URI.
    const QString& name() const { return name_; }
    QString key() const { return key_; }
    QString real() const { return real_; }

private:
    std::optional<ServerDatabase> server_;
    QString name_, key_, real_;
};

// The register a test starts with on the engine it runs on, made by the
// data layer's schema and then seeded: the file talvendata.sdb in the working
// directory, or a database of its own on the test server (a copy of a
// template that has the schema, made once per test program) that talven.ini
// in the working directory names in [DATABASE] server. Rows the seed gives
// with their keys leave the server's key sequences past them.
class TestRegister {
public:
    TestRegister(Engine engine, const ScopedWorkDir& work,
                 const std::function<void(rt::Connection&)>& seed = {});

    Engine engine() const { return server_ ? Engine::Server : Engine::File; }
    // The file's path or the server database's URI.
    const QString& name() const { return name_; }
    // Opens a connection of the test's own on the register.
    void open(rt::Connection& db) const;
    // The [DATABASE] line talven.ini needs for the register (empty for a file).
    QByteArray iniLines() const;

private:
    std::optional<ServerDatabase> server_;
    QString name_;
};

// Makes the database refuse, as a constraint would (with the message), the
// rows of the table for which condition (on NEW, or OLD for a DELETE) holds,
// before the event (INSERT, UPDATE or DELETE). name names the trigger.
void refuseRows(rt::Connection& db, const QString& name, const QString& event, const QString& table,
                const QString& condition, const QString& message = QStringLiteral("refused"));

// A role of its own on the test server that logs in with a password (the
// server asks the members of talven_password_users for one), dropped when the
// object goes. It may do everything, so a register it opens needs no grants.
class PasswordRole {
public:
    explicit PasswordRole(const QString& password);
    ~PasswordRole();
    PasswordRole(const PasswordRole&) = delete;
    PasswordRole& operator=(const PasswordRole&) = delete;

    const QString& name() const { return name_; }
    // The URI of the database named by uri, as this role and without a password.
    QString uri(const QString& databaseUri) const;

private:
    QString name_;
};

// While it lives, libpq reads its password file at path (PGPASSFILE), not the
// user's own ~/.pgpass; the file is not made.
class ScopedPasswordFile {
public:
    explicit ScopedPasswordFile(const QString& path);
    ~ScopedPasswordFile();
    ScopedPasswordFile(const ScopedPasswordFile&) = delete;
    ScopedPasswordFile& operator=(const ScopedPasswordFile&) = delete;

private:
    QByteArray previous_;
    bool hadPrevious_ = false;
};

// Writes bytes to a file, failing the test on error.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

} // namespace test

// The cases of a fixture, once on a file and once on the test server: each
// case shows /File or /Server in its name.
#define TALVEN_ON_BOTH_ENGINES(Fixture)                                                                      \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture,                                                               \
                             ::testing::Values(test::EngineCase{test::Engine::File, {}, {}},                 \
                                               test::EngineCase{test::Engine::Server, {}, {}}),              \
                             test::engineName)

// The same for a fixture with a table of cases (rows: a std::vector of them,
// name: a row's name): File/… and Server/… in the names.
#define TALVEN_TABLE_ON_BOTH_ENGINES(Fixture, rows, name)                                                    \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        File, Fixture, ::testing::ValuesIn(test::onEngine(test::Engine::File, rows, name)), test::caseName); \
    INSTANTIATE_TEST_SUITE_P(Server, Fixture,                                                                \
                             ::testing::ValuesIn(test::onEngine(test::Engine::Server, rows, name)),          \
                             test::caseName)
