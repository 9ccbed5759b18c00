#pragma once

#include "data/ChangeLog.h"
#include "data/DBModUnit.h"
#include "data/Schema.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

// A register with the change log, on a file or on the test server, holding
// one organisation with a row in every detail list, a supervisor and a
// branch, and a data module opened on it.
class ChangeLogTest : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override
    {
        TDBModData::ConnectFailedDelayMs = 0;
        server.reset();
        workDir.reset();
        workDir.emplace();
        auto seed = [this](rt::Connection& db) {
            if (withLog)
                data::createChangeLog(db);
            db.exec(u"INSERT INTO branches (title, code, parent_id) VALUES ('Промышленность', 1, 0)"_s);
            db.exec(u"INSERT INTO supervisors (name, position) VALUES ('Петрова А.А.', 'инспектор')"_s);
            db.exec(u"INSERT INTO organisations (branch, subbranch, num, code, shortname, director) "
                    u"VALUES (1, 1, 1, '01-1', 'Завод', 'Иванов')"_s);
            db.exec(u"INSERT INTO documents (org_id, doctype, total) VALUES (1, 1, 10)"_s);
            db.exec(u"INSERT INTO losses (org_id, \"count\", reason) VALUES (1, 2, 'пожар')"_s);
            db.exec(u"INSERT INTO events (org_id, \"type\", executive) VALUES (1, 1, 'Сидоров')"_s);
            db.exec(u"INSERT INTO seminars (org_id, topic) VALUES (1, 'Описи')"_s);
            db.exec(u"INSERT INTO names (org_id, fullname) VALUES (1, 'Фабрика')"_s);
        };
        if (GetParam() == test::Engine::File) {
            test::createRegister(workDir->file(u"talvendata.sdb"_s), seed);
        } else {
            server.emplace();
            rt::Connection db;
            db.openServer(server->uri());
            data::createSchema(db);
            seed(db);
            test::writeFile(workDir->file(u"talven.ini"_s),
                            "[DATABASE]\r\nserver=" + server->uri().toUtf8() + "\r\n");
        }
    }
    void TearDown() override { mod.reset(); }

    TDBModData& start()
    {
        mod = std::make_unique<TDBModData>();
        EXPECT_FALSE(mod->ConnectFailed) << mod->ConnectProblem.toStdString();
        mod->myOrgs->open();
        for (rt::Dataset* ds : {mod->myDocs, mod->myLosses, mod->myChecks, mod->mySeminars, mod->myNames,
                                mod->myVisors, mod->myBranch})
            ds->open();
        return *mod;
    }

    // A second connection to the same register, as another program has.
    void openOther(rt::Connection& db)
    {
        if (server)
            db.openServer(server->uri());
        else
            db.open(workDir->file(u"talvendata.sdb"_s), rt::Connection::Options{});
    }

    QList<data::ChangeEntry> entries(const data::ChangeFilter& filter = {})
    {
        return data::readChanges(mod->myServer, filter);
    }

    bool withLog = true;
    // Made afresh by each SetUp (a test may set up again for each of its cases).
    std::optional<test::ScopedWorkDir> workDir;
    std::optional<test::ServerDatabase> server;
    std::unique_ptr<TDBModData> mod;
};
