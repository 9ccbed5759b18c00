#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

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
std::string engineName(const ::testing::TestParamInfo<Engine>& info);

// A fresh empty database of its own on the throw-away test server that the
// test run starts (scripts/pg-test-server.sh), dropped when the object goes.
class ServerDatabase {
public:
    ServerDatabase();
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
