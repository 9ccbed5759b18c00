#pragma once

#include "data/DBModUnit.h"
#include "data/Schema.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

// A fresh register on the case's engine for a temporary working directory,
// made by the same schema code the administrator's tool uses, and a data
// module opened on it: its data part here, the whole module (Mod = TDBMod)
// for the report tests.
template <class Mod = TDBModData> class DataModuleTestOf : public test::EngineTest {
protected:
    void SetUp() override
    {
        TDBModData::ConnectFailedDelayMs = 0;
        reg.emplace(engine(), work, [this](rt::Connection& db) { seed(db); });
    }
    void TearDown() override { mod.reset(); }

    // Rows a test needs before the module opens the database.
    virtual void seed(rt::Connection&) {}

    Mod& start()
    {
        mod = std::make_unique<Mod>();
        EXPECT_FALSE(mod->ConnectFailed) << "the fixture database must open";
        return *mod;
    }

    static void exec(rt::Connection& db, const QString& sql) { db.exec(sql); }

    test::ScopedWorkDir work;
    std::optional<test::TestRegister> reg;
    std::unique_ptr<Mod> mod;
};

using DataModuleTest = DataModuleTestOf<>;
