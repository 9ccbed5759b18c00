#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include "runtime/sqlite/Sqlite.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include <atomic>
#include <stdexcept>

void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (i)
            *os << ", ";
        PrintTo(l[i], os);
    }
    *os << '}';
}

void PrintTo(const QVariant& v, std::ostream* os)
{
    if (!v.isValid() || v.isNull())
        *os << "NULL";
    else
        *os << v.typeName() << '(' << v.toString().toStdString() << ')';
}

using namespace Qt::Literals::StringLiterals;

namespace test {

ScopedWorkDir::ScopedWorkDir() : previous_(QDir::currentPath())
{
    if (!dir_.isValid() || !QDir::setCurrent(dir_.path()))
        ADD_FAILURE() << "cannot make a temporary working directory";
}

ScopedWorkDir::~ScopedWorkDir()
{
    QDir::setCurrent(previous_);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

AdminRun runAdmin(const QStringList& args)
{
    using namespace Qt::Literals::StringLiterals;
    AdminRun r;
    const QString program = qEnvironmentVariable("TALVEN_ADMIN");
    if (program.isEmpty()) {
        r.err = u"TALVEN_ADMIN is not set"_s;
        return r;
    }
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120'000)) {
        r.err = u"talven-admin did not finish: "_s + p.errorString();
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return f.readAll();
}

void PrintTo(Engine engine, std::ostream* os)
{
    *os << (engine == Engine::File ? "File" : "Server");
}

void PrintTo(const EngineCase& c, std::ostream* os)
{
    *os << (c.engine == Engine::File ? "File" : "Server");
    if (!c.name.empty())
        *os << ' ' << c.name;
}

std::string EngineNamer::operator()(const ::testing::TestParamInfo<EngineCase>& info) const
{
    return info.param.engine == Engine::File ? "File" : "Server";
}

std::string EngineNamer::operator()(const ::testing::TestParamInfo<Engine>& info) const
{
    return info.param == Engine::File ? "File" : "Server";
}

std::string caseName(const ::testing::TestParamInfo<EngineCase>& info)
{
    return info.param.name;
}

Engine EngineTest::engine() const
{
    // A TEST_F case of the fixture has no parameter: the file.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info && info->value_param() ? GetParam().engine : Engine::File;
}

QString ServerDatabase::server()
{
    QString uri = qEnvironmentVariable("TALVEN_TEST_SERVER");
    if (uri.isEmpty()) {
        QFile f(QStringLiteral(TALVEN_TEST_SERVER_STATE "/uri"));
        if (f.open(QIODevice::ReadOnly))
            uri = QString::fromUtf8(f.readAll()).trimmed();
    }
    if (uri.isEmpty())
        throw std::runtime_error("no test server: run the tests through ctest, or start one with "
                                 "scripts/pg-test-server.sh start " TALVEN_TEST_SERVER_STATE);
    return uri;
}

ServerDatabase::ServerDatabase(const QString& templateName)
{
    static std::atomic<int> counter{0};
    name_ = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    QUrl url(server());
    rt::Connection admin;
    admin.openServer(url.toString());
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name_));
    admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 ENCODING 'UTF8'").arg(name_, templateName));
    url.setPath(u'/' + name_);
    uri_ = url.toString();
}

ServerDatabase::~ServerDatabase()
{
    try {
        rt::Connection admin;
        admin.openServer(server());
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "cannot drop the test database: " << e.what();
    }
}

void refuseRows(rt::Connection& db, const QString& name, const QString& event, const QString& table,
                const QString& condition, const QString& message)
{
    const QString text = u'\'' + QString(message).replace(u'\'', QStringLiteral("''")) + u'\'';
    if (db.kind() == rt::Connection::Kind::File) {
        db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT, %5); END")
                    .arg(name, event, table, condition, text));
        return;
    }
    db.exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$BEGIN RAISE EXCEPTION %2 USING ERRCODE = 'check_violation'; END$$")
                .arg(name, text));
    db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW WHEN (%4) EXECUTE FUNCTION %1()")
                .arg(name, event, table, condition));
}

EmptyDatabase::EmptyDatabase(Engine engine, const QString& path, rt::Connection& db, int busyTimeoutMs)
{
    if (engine == Engine::Server) {
        server_.emplace();
        name_ = server_->uri();
        db.openServer(name_);
    } else {
        name_ = path;
        rt::Connection::Options o;
        o.create = true;
        o.busyTimeoutMs = busyTimeoutMs;
        db.open(path, o);
    }
    key_ = db.columnType(rt::Connection::ColumnType::AutoKey);
    real_ = db.columnType(rt::Connection::ColumnType::Real);
}

PasswordRole::PasswordRole(const QString& password)
{
    static std::atomic<int> counter{0};
    name_ = QStringLiteral("login%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    rt::Connection admin;
    admin.openServer(ServerDatabase::server());
    admin.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(name_));
    // CREATE ROLE takes no parameters: the password goes as a quoted literal.
    QString literal = password;
    literal.replace(u'\'', u"''"_s);
    admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN SUPERUSER PASSWORD '%2' IN ROLE talven_password_users")
                   .arg(name_, literal));
}

PasswordRole::~PasswordRole()
{
    try {
        rt::Connection admin;
        admin.openServer(ServerDatabase::server());
        admin.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(name_));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "cannot drop the test role: " << e.what();
    }
}

QString PasswordRole::uri(const QString& databaseUri) const
{
    QUrl url(databaseUri);
    url.setUserName(name_);
    url.setPassword(QString());
    return url.toString();
}

ScopedPasswordFile::ScopedPasswordFile(const QString& path)
    : previous_(qgetenv("PGPASSFILE")), hadPrevious_(qEnvironmentVariableIsSet("PGPASSFILE"))
{
    qputenv("PGPASSFILE", QFile::encodeName(path));
}

ScopedPasswordFile::~ScopedPasswordFile()
{
    if (hadPrevious_)
        qputenv("PGPASSFILE", previous_);
    else
        qunsetenv("PGPASSFILE");
}

} // namespace test
