// The register a test starts from, made by the data layer's schema (linked by
// the tests of the data layer and above).
#include "support/TestSupport.h"

#include "data/Schema.h"
#include "runtime/ini/IniFile.h"
#include "runtime/sqlite/Sqlite.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace test {

namespace {

QString databaseUri(const QString& name)
{
    QUrl url(ServerDatabase::server());
    url.setPath(u'/' + name);
    return url.toString();
}

bool databaseExists(rt::Connection& admin, const QString& name)
{
    rt::Statement st(admin, u"SELECT count(*) FROM pg_database WHERE datname = ?"_s);
    st.bind(1, name);
    return st.step() && st.int64(0) > 0;
}

// The template on the test server that has the register's schema. The first
// test of a program that needs it makes it; every test then copies it, which
// is much faster than making the tables. Its name tells test programs built
// at different times apart (their schemas may differ). A template is built
// under another name and renamed when done, so a test that finds it by its
// name finds it whole and nobody connected to it.
QString registerTemplate()
{
    static QString made;
    if (!made.isEmpty())
        return made;
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QByteArray build =
        (program.absoluteFilePath() + QString::number(program.lastModified().toMSecsSinceEpoch())).toUtf8();
    const QString name =
        u"register_"_s +
        QString::fromLatin1(QCryptographicHash::hash(build, QCryptographicHash::Md5).toHex().left(16));
    rt::Connection admin;
    admin.openServer(ServerDatabase::server());
    if (!databaseExists(admin, name)) {
        // One builder at a time among the tests running in parallel.
        admin.exec(u"SELECT pg_advisory_lock(hashtext('talven test register template'))"_s);
        if (!databaseExists(admin, name)) {
            const QString building = name + u"_new"_s;
            admin.exec(u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(building));
            admin.exec(u"CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'"_s.arg(building));
            {
                rt::Connection db;
                db.openServer(databaseUri(building));
                data::createSchema(db);
            }
            admin.exec(u"ALTER DATABASE %1 RENAME TO %2"_s.arg(building, name));
        }
        admin.exec(u"SELECT pg_advisory_unlock(hashtext('talven test register template'))"_s);
    }
    made = name;
    return made;
}

// Moves every key sequence past the keys the seed gave, as a file's
// AUTOINCREMENT notes an explicit key.
void advanceKeySequences(rt::Connection& db)
{
    std::vector<std::pair<QString, QString>> keys;
    {
        rt::Statement st(db, u"SELECT table_name, column_name FROM information_schema.columns "
                             u"WHERE table_schema = current_schema() AND is_identity = 'YES'"_s);
        while (st.step())
            keys.emplace_back(st.text(0), st.text(1));
    }
    for (const auto& [table, column] : keys) {
        rt::Statement st(
            db, u"SELECT setval(pg_get_serial_sequence(?1, ?2), m) "
                u"FROM (SELECT MAX(\"%2\") AS m FROM \"%1\") x WHERE m IS NOT NULL"_s.arg(table, column));
        st.bind(1, u'"' + table + u'"').bind(2, column);
        st.exec();
    }
}

} // namespace

void createRegister(const QString& path, const std::function<void(rt::Connection&)>& seed)
{
    rt::Connection db;
    rt::Connection::Options o;
    o.create = true;
    db.open(path, o);
    data::createSchema(db);
    if (seed)
        seed(db);
}

TestRegister::TestRegister(Engine engine, const ScopedWorkDir& work,
                           const std::function<void(rt::Connection&)>& seed)
{
    if (engine == Engine::File) {
        name_ = work.file(u"talvendata.sdb"_s);
        createRegister(name_, seed);
        return;
    }
    server_.emplace(registerTemplate());
    name_ = server_->uri();
    {
        rt::Connection db;
        db.openServer(name_);
        if (seed)
            seed(db);
        advanceKeySequences(db);
    }
    rt::IniFile(work.file(u"talven.ini"_s)).writeString(u"DATABASE"_s, u"server"_s, name_);
}

void TestRegister::open(rt::Connection& db) const
{
    db.openNamed(name_, rt::Connection::Options{});
}

QByteArray TestRegister::iniLines() const
{
    return server_ ? "[DATABASE]\r\nserver=" + name_.toUtf8() + "\r\n" : QByteArray();
}

} // namespace test
