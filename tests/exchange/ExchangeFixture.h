#pragma once

// A small register on either engine for the exchange tests: two branches, a
// supervisor, organisations with former names, one without a code, two
// sharing a code and one whose code is a path, and a row in every detail
// table (one of them belonging to no organisation).

#include "data/Schema.h"
#include "runtime/sqlite/Sqlite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QVariantList>

#include <optional>

using namespace Qt::Literals::StringLiterals;

class ExchangeTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (engine() == test::Engine::File) {
            test::createRegister(dir.filePath(u"talvendata.sdb"_s));
            db.open(dir.filePath(u"talvendata.sdb"_s), {});
        } else {
            server.emplace();
            db.openServer(server->uri());
            data::createSchema(db);
        }
        seed();
    }

    // A second, empty register on the same engine.
    void openTarget()
    {
        if (engine() == test::Engine::File) {
            test::createRegister(dir.filePath(u"target.sdb"_s));
            target.open(dir.filePath(u"target.sdb"_s), {});
        } else {
            targetServer.emplace();
            target.openServer(targetServer->uri());
            data::createSchema(target);
        }
    }

    void exec(const QString& sql, const QVariantList& values = {})
    {
        rt::Statement st(db, sql);
        for (qsizetype i = 0; i < values.size(); ++i)
            st.bind(int(i) + 1, values[i]);
        st.exec();
    }

    qlonglong addOrganisation(const QString& code, const QString& name, const QString& history = {})
    {
        exec(
            u"INSERT INTO organisations (branch, subbranch, code, shortname, address, date_of_origin, "
            u"ownership, "
            "profile, kurator_id, hist_refer) VALUES (1, 2, ?, ?, 'ул. Ленина, 1, Пермь', '1951-03-15', 3, 2, 1, ?)"_s,
            {code.isNull() ? QVariant() : QVariant(code), name,
             history.isNull() ? QVariant() : QVariant(history)});
        return db.lastInsertRowId();
    }

    void seed()
    {
        exec(u"INSERT INTO branches (title, code, parent_id) VALUES ('Органы власти', 1, 0)"_s);
        exec(
            u"INSERT INTO branches (title, code, parent_id) VALUES ('Органы местного самоуправления', 3, 1)"_s);
        exec(u"INSERT INTO supervisors (name, position) VALUES ('Ильина С. Ю.', 'главный специалист')"_s);
        duma = addOrganisation(u"01.03-1"_s, u"Дума муниципального образования «Карагай»"_s,
                               u"Образована в 1951 г.\nС 1996 г. — Дума.\x01\r\n"_s);
        exec(u"INSERT INTO names (org_id, fullname, date_s, date_e) VALUES (?, 'Карагайский райсовет', "
             u"'1951', "
             "'15.03.1996')"_s,
             {duma});
        exec(
            u"INSERT INTO names (org_id, fullname, date_s, date_e) VALUES (?, 'Исполком', 'около 1950', NULL)"_s,
            {duma});
        council = addOrganisation(u"01.03-2"_s, u"Карагайский  райсовет"_s);
        nocode = addOrganisation(QString(), u"Артель без подотрасли"_s);
        twinA = addOrganisation(u"01.03-9"_s, u"Школа № 1"_s);
        twinB = addOrganisation(u"01.03-9"_s, u"Школа № 2"_s);
        hostile = addOrganisation(u"../../etc/passwd"_s, u"Чужой код"_s);
        exec(
            u"INSERT INTO documents (org_id, doctype, total, date_s, date_e) VALUES (?, 2, 120, 1951, 1996)"_s,
            {duma});
        exec(
            u"INSERT INTO losses (org_id, \"count\", date1, caption) VALUES (?, 3, '1960', 'Приказы\nпо л/с')"_s,
            {council});
        exec(u"INSERT INTO events (org_id, \"type\", \"date\", result) VALUES (?, 1, '2024-05-17', NULL)"_s,
             {duma});
        exec(u"INSERT INTO seminars (org_id, \"date\", topic, person) VALUES (?, 'май 2023', 'Номенклатура', "
             "'Ильина')"_s,
             {twinA});
        // A detail row of an organisation deleted long ago.
        exec(u"INSERT INTO seminars (org_id, \"date\", topic) VALUES (999999, '2001', 'Осиротевший')"_s);
    }

    QTemporaryDir dir;
    std::optional<test::ServerDatabase> server;
    rt::Connection db;
    std::optional<test::ServerDatabase> targetServer;
    rt::Connection target;
    qlonglong duma = 0, council = 0, nocode = 0, twinA = 0, twinB = 0, hostile = 0;
};
