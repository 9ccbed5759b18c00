#pragma once

// The figures of the summary passport for sets of organisations, each set
// given by an SQL condition on the register (empty: every organisation).

#include "runtime/sqlite/Sqlite.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace reports {

// The document types that have cells in the passport: 1 "упр." to 7 "НТД".
constexpr int kFirstDocType = 1;
constexpr int kLastDocType = 7;

// One document type over the documents rows of a set's organisations. Sums are
// exact; the extreme years are kept without their start values, which depend
// on the current year (firstYear() / inventoriedFirstYear()).
struct TypeFigures {
    qint64 rows = 0;
    qint64 rowsWithStorage = 0;
    qint64 rowStaff = 0;
    qint64 total = 0;
    qint64 inventoried = 0;
    qint64 overdue = 0;
    qint64 perYear = 0;
    // The smallest non-empty date_s / epmk_date_s, when there was one.
    bool hasFirst = false;
    qint64 smallestFirst = 0;
    bool hasInventoriedFirst = false;
    qint64 smallestInventoriedFirst = 0;
    // The largest date_e / epmk_date_e, never below 0 (an empty value reads as 0).
    qint64 lastYear = 0;
    qint64 inventoriedLastYear = 0;

    // Starts at the current year and is only replaced by a smaller value.
    qint64 firstYear(int currentYear) const
    {
        return hasFirst && smallestFirst < currentYear ? smallestFirst : currentYear;
    }
    qint64 inventoriedFirstYear(int currentYear) const
    {
        return hasInventoriedFirst && smallestInventoriedFirst < currentYear ? smallestInventoriedFirst
                                                                             : currentYear;
    }
};

struct SummaryFigures {
    qint64 organisations = 0;
    qint64 withNomenclature = 0;
    qint64 withInstruction = 0;
    qint64 withStorage = 0;
    qint64 staff = 0;
    qint64 withMovement = 0;
    std::array<TypeFigures, kLastDocType + 1> types{}; // index = document type; 0 unused
};

// Computes the figures of every set in one reading of the organisations and
// one of the documents. A set holds the organisations for which its condition
// is true, exactly as when the condition filters the list; documents rows
// count for the organisation whose id is their org_id. Rows of type 0, empty,
// or 8 and above are in no figure. Empty numbers count as 0. Raises rt::DbError
// when a condition or a query fails.
std::vector<SummaryFigures> computeSummarySets(rt::Connection& db, const QStringList& conditions);

} // namespace reports
