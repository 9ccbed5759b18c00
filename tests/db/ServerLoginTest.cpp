// Logging in to a database server: the password libpq's password file gives,
// the password asked for when the server wants one (again after a refusal),
// and the Russian of the reasons a connection fails, never with a password.

#include "runtime/sqlite/EngineErrors.h"
#include "runtime/sqlite/Sqlite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <ostream>

using namespace Qt::Literals::StringLiterals;

namespace {

// The URI of the test server with another user, password, port or database.
QString serverUri(const QString& user, const QString& password, int port, const QString& database)
{
    QUrl url(test::ServerDatabase::server());
    if (!user.isEmpty())
        url.setUserName(user);
    if (!password.isEmpty())
        url.setPassword(password);
    if (port > 0)
        url.setPort(port);
    if (!database.isEmpty())
        url.setPath(u'/' + database);
    return url.toString();
}

QString openFailure(const QString& conninfo, const rt::Connection::ServerOptions& options = {})
{
    rt::Connection db;
    try {
        db.openServer(conninfo, options);
    } catch (const rt::DbError& e) {
        EXPECT_FALSE(db.isOpen());
        return e.message();
    }
    ADD_FAILURE() << "the connection opened: " << conninfo.toStdString();
    return {};
}

// Each call of the password function: what it was told.
struct Ask {
    QString server;
    QString refusal;
};

// A password function answering from a list (nothing once it runs out).
struct Answers {
    QList<std::optional<QString>> answers;
    QList<Ask> asked;

    rt::Connection::ServerOptions options()
    {
        return {[this](const QString& server, const QString& refusal) -> std::optional<QString> {
            asked.append({server, refusal});
            return answers.isEmpty() ? std::nullopt : answers.takeFirst();
        }};
    }
};

class ServerLoginTest : public ::testing::Test {
protected:
    // Nothing of the user's own ~/.pgpass: a password file of the test's own.
    QTemporaryDir dir;
    const QString passFile = dir.filePath(u"pgpass"_s);
    test::ScopedPasswordFile usePassFile{passFile};
    test::PasswordRole role{u"Верный-пароль"_s};
    test::ServerDatabase database;
    const QString uri = role.uri(database.uri());

    void writePassFile(const QString& password)
    {
        const QUrl url(uri);
        test::writeFile(
            passFile,
            u"%1:%2:*:%3:%4\n"_s.arg(url.host()).arg(url.port()).arg(role.name(), password).toUtf8());
        QFile::setPermissions(passFile, QFile::ReadOwner | QFile::WriteOwner);
    }

    QString currentUser(rt::Connection& db)
    {
        rt::Statement st(db, u"SELECT current_user"_s);
        EXPECT_TRUE(st.step());
        return st.text(0);
    }

    QString refused() const { return u"Сервер не принял пароль пользователя «%1»."_s.arg(role.name()); }
};

TEST_F(ServerLoginTest, TheRightPasswordTypedOpens)
{
    Answers a{{u"Верный-пароль"_s}, {}};
    rt::Connection db;
    db.openServer(uri, a.options());
    ASSERT_EQ(a.asked.size(), 1);
    EXPECT_EQ(a.asked[0].server, uri);
    EXPECT_EQ(a.asked[0].refusal, QString());
    EXPECT_EQ(currentUser(db), role.name());
}

TEST_F(ServerLoginTest, AWrongPasswordIsAskedAgainWithTheServersReason)
{
    Answers a{{u"не тот"_s, u"и не этот"_s, u"Верный-пароль"_s}, {}};
    rt::Connection db;
    db.openServer(uri, a.options());
    ASSERT_EQ(a.asked.size(), 3);
    EXPECT_EQ(a.asked[0].refusal, QString());
    EXPECT_EQ(a.asked[1].refusal, refused());
    EXPECT_EQ(a.asked[2].refusal, refused());
    EXPECT_EQ(currentUser(db), role.name());
}

TEST_F(ServerLoginTest, CancelFailsAsAnUnreachableServer)
{
    Answers a{{u"не тот"_s, std::nullopt}, {}};
    const QString text = openFailure(uri, a.options());
    EXPECT_EQ(a.asked.size(), 2);
    EXPECT_EQ(text, u"Нет подключения к серверу базы данных %1. Пароль не введён."_s.arg(uri));
    EXPECT_FALSE(text.contains(u"не тот"_s));
}

TEST_F(ServerLoginTest, ThePasswordFileAnswersWithoutAsking)
{
    writePassFile(u"Верный-пароль"_s);
    Answers a;
    rt::Connection db;
    db.openServer(uri, a.options());
    EXPECT_TRUE(a.asked.isEmpty());
    EXPECT_EQ(currentUser(db), role.name());
}

TEST_F(ServerLoginTest, AWrongPasswordInThePasswordFileIsAskedAboutWithTheReason)
{
    writePassFile(u"устаревший"_s);
    Answers a{{u"Верный-пароль"_s}, {}};
    rt::Connection db;
    db.openServer(uri, a.options());
    ASSERT_EQ(a.asked.size(), 1);
    EXPECT_EQ(a.asked[0].refusal, refused());
}

TEST_F(ServerLoginTest, WithoutAPasswordFunctionTheServerSaysItWantsOne)
{
    EXPECT_EQ(openFailure(uri),
              u"Нет подключения к серверу базы данных %1. Сервер требует пароль, а он не задан."_s.arg(uri));
}

// Real failures of the test server: the Russian reason, the server named
// without the password, which appears nowhere in the text.
struct Failure {
    const char* what;
    QString user;
    QString password;
    int port;
    QString database;
    QString reason; // %1 stands for the password role's name
};

void PrintTo(const Failure& f, std::ostream* os)
{
    *os << f.what;
}

class ServerFailureTest : public ::testing::TestWithParam<Failure> {
protected:
    test::ScopedPasswordFile noPassFile{u"/nonexistent/pgpass"_s};
    test::PasswordRole role{u"Верный-пароль"_s};
};

TEST_P(ServerFailureTest, NamesTheServerAndTheReasonInRussian)
{
    const Failure& f = GetParam();
    const QString user = f.user.isEmpty() ? role.name() : f.user;
    const QString uri = serverUri(user, f.password, f.port, f.database);
    const QString text = openFailure(uri);
    const QString display = serverUri(user, QString(), f.port, f.database);
    EXPECT_EQ(text, u"Нет подключения к серверу базы данных %1. %2"_s.arg(
                        display, QString(f.reason).replace(u"%1"_s, user)));
    EXPECT_FALSE(text.contains(f.password)) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ServerFailureTest,
    ::testing::Values(
        // Nothing listens on port 1 of the loopback address.
        Failure{"WrongPort", u"talven"_s, u"sekret-1"_s, 1, u"postgres"_s,
                u"Сервер не принимает подключений по этому адресу и порту: он не запущен или не "
                u"принимает подключения по сети."_s},
        Failure{"UnknownDatabase", u"talven"_s, u"sekret-2"_s, 0, u"no_such_register"_s,
                u"На сервере нет базы данных «no_such_register»."_s},
        Failure{"UnknownRole", u"nobody_here"_s, u"sekret-3"_s, 0, u"postgres"_s,
                u"На сервере нет пользователя «nobody_here»."_s},
        Failure{"WrongPassword", QString(), u"sekret-4"_s, 0, u"postgres"_s,
                u"Сервер не принял пароль пользователя «%1»."_s}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.what); });

// libpq's texts of failures the test server cannot show, and what is kept
// where the table has no Russian.
struct Reason {
    const char* what;
    const char* libpq;
    const char16_t* russian;
    bool passwordRefused;
};

class ConnectionReasonTest : public ::testing::TestWithParam<Reason> {};

TEST_P(ConnectionReasonTest, IsSaidInRussian)
{
    const rt::ConnectionFailure f = rt::explainedConnectionFailure(QString::fromUtf8(GetParam().libpq));
    EXPECT_EQ(f.text, QString::fromUtf16(GetParam().russian));
    EXPECT_EQ(f.passwordRefused, GetParam().passwordRefused);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, ConnectionReasonTest,
    ::testing::Values(
        Reason{"UnknownHost",
               "could not translate host name \"archive-db\" to address: Name or service not known\n",
               u"Компьютер «archive-db» не найден в сети: проверьте имя сервера.", false},
        Reason{"Timeout", "connection to server at \"10.0.0.7\", port 5432 failed: timeout expired\n",
               u"Сервер не ответил за отведённое время: проверьте адрес сервера и связь с ним.", false},
        Reason{
            "NoHbaEntry",
            "connection to server at \"10.0.0.7\", port 5432 failed: FATAL:  no pg_hba.conf entry for host "
            "\"10.0.0.9\", user \"clerk\", database \"register\", no encryption\n",
            u"Сервер не разрешает пользователю «clerk» подключаться к базе данных «register» с компьютера "
            u"10.0.0.9 (в pg_hba.conf нет такой записи).",
            false},
        Reason{"SslRequired",
               "connection to server at \"db\" (10.0.0.7), port 5432 failed: server does not support SSL, "
               "but SSL "
               "was required\n",
               u"Подключение требует шифрования (SSL), а сервер его не поддерживает.", false},
        Reason{"TooManyClients",
               "connection to server at \"db\" (10.0.0.7), port 5432 failed: FATAL:  sorry, too many clients "
               "already\n",
               u"К серверу подключено наибольшее допустимое число программ: повторите попытку позже.", false},
        Reason{"ShuttingDown",
               "connection to server at \"db\" (10.0.0.7), port 5432 failed: FATAL:  the database system is "
               "shutting down\n",
               u"Сервер базы данных останавливается.", false},
        // The server's own Russian of a refused password.
        Reason{
            "RefusedPasswordInRussian",
            "подключиться к серверу \"db\" (10.0.0.7), порту 5432 не удалось: ВАЖНО:  пользователь \"clerk\" "
            "не прошёл проверку подлинности (по паролю)\n",
            u"Сервер не принял пароль пользователя «clerk».", true},
        // No Russian for it: libpq's text without its lead.
        Reason{"NoTranslation",
               "connection to server at \"db\" (10.0.0.7), port 5432 failed: FATAL:  unsupported frontend "
               "protocol 9.0\n",
               u"unsupported frontend protocol 9.0", false},
        // libpq's own Russian is kept, without its lead either.
        Reason{"RussianOfLibpq",
               "подключиться к серверу \"127.0.0.1\", порту 1 не удалось: В соединении отказано\n\tСервер "
               "действительно работает по данному адресу и принимает TCP-соединения?\n",
               u"В соединении отказано Сервер действительно работает по данному адресу и принимает "
               u"TCP-соединения?",
               false}),
    [](const ::testing::TestParamInfo<Reason>& info) { return std::string(info.param.what); });

// The server is named without its password however the password is written.
struct Named {
    const char* what;
    const char* conninfo;
    const char* shown;
};

class ServerDisplayNameTest : public ::testing::TestWithParam<Named> {};

TEST_P(ServerDisplayNameTest, LeavesThePasswordOut)
{
    EXPECT_EQ(rt::Connection::serverDisplayName(QString::fromUtf8(GetParam().conninfo)),
              QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ServerDisplayNameTest,
    ::testing::Values(
        Named{"UriUserInfo", "postgresql://clerk:secret@db:5433/register",
              "postgresql://clerk@db:5433/register"},
        Named{"UriQuery", "postgresql://clerk@db/register?password=secret&sslmode=require",
              "postgresql://clerk@db/register?sslmode=require"},
        Named{"UriQueryLast", "postgresql://clerk@db/register?sslmode=require&password=secret",
              "postgresql://clerk@db/register?sslmode=require"},
        Named{"UriQueryOnly", "postgresql://clerk@db/register?password=secret",
              "postgresql://clerk@db/register"},
        Named{"UriSeveralHosts",
              "postgresql://clerk:secret@db1:5432,db2:5433/register?target_session_attrs=read-write",
              "postgresql://clerk@db1:5432,db2:5433/register?target_session_attrs=read-write"},
        Named{"KeyValue", "host=db dbname=register user=clerk password=secret",
              "user=clerk dbname=register host=db"},
        Named{"KeyValueSpaced", "host=db password = secret dbname=register", "dbname=register host=db"},
        Named{"KeyValueQuoted", "host=db password='se cret' dbname='my register'",
              "dbname='my register' host=db"},
        // Not one libpq reads: the password's value goes all the same.
        Named{"Malformed", "host=db password=secret dbname", "host=db dbname"}),
    [](const ::testing::TestParamInfo<Named>& info) { return std::string(info.param.what); });

} // namespace
