#pragma once

#include "runtime/sqlite/Sqlite.h"

#include <QDate>
#include <QStringList>

#include <cstdint>

// A believable register for trying the program out: branches, supervisors and
// organisations with their documents, losses, checks, seminars and renamings.
// The same options give the same register.
namespace admin::demodata {

struct Options {
    int organisations = 300;
    // Years and dates are made relative to this day, so that some
    // organisations are behind with transfer, description and nomenclature.
    QDate today = QDate::currentDate();
    std::uint64_t seed = 0x7a1e'2014'0301ULL;
};

struct Counts {
    int branches = 0;
    int subBranches = 0;
    int supervisors = 0;
    int organisations = 0;
    int documents = 0;
    int losses = 0;
    int checks = 0;
    int seminars = 0;
    int renamings = 0;
};

// Adds the branch classifier the package ships (the demo register's
// branches and sub-branches, without organisations) to an empty schema, in
// one transaction: a new register made by init starts with it. Throws rt::DbError.
void addClassifier(rt::Connection& db);

// Adds the register to an empty schema, in one transaction. Throws rt::DbError.
Counts fill(rt::Connection& db, const Options& options);

} // namespace admin::demodata
