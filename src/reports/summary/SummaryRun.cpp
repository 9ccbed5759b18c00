#include "reports/summary/SummaryRun.h"

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace reports {

const QStringList& summaryConditions()
{
    static const QStringList conditions{QString(),        u"ownership = 4"_s,
                                        u"profile = 2"_s, u"(ownership = 4) AND (profile = 2)"_s,
                                        u"profile = 3"_s, u"(ownership = 4) AND (profile = 3)"_s,
                                        u"profile = 4"_s, u"profile = 5"_s};
    return conditions;
}

SummaryRun::SummaryRun(Spreadsheet& excel, rt::Connection& db, QStringList conditions)
    : excel_(excel), db_(db), conditions_(std::move(conditions))
{
}

const SummaryFigures& SummaryRun::figures(const QString& condition)
{
    const qsizetype i = conditions_.indexOf(condition);
    if (i < 0) {
        single_ = computeSummarySets(db_, {condition}).front();
        return single_;
    }
    // One figure set for each condition, once computed (the run has at least one).
    if (computed_.empty())
        computed_ = computeSummarySets(db_, conditions_);
    return computed_[static_cast<size_t>(i)];
}

void SummaryRun::put(SpreadsheetSheet& sheet, int sheetNo, int row, int column, qint64 value, bool sixteenBit)
{
    const bool inRange = sixteenBit ? value >= 0 && value <= std::numeric_limits<quint16>::max()
                                    : value >= std::numeric_limits<qint32>::min() &&
                                          value <= std::numeric_limits<qint32>::max();
    if (!inRange)
        outOfRange_ << u"лист %1, строка %2, столбец %3: %4"_s.arg(sheetNo).arg(row).arg(column).arg(value);
    sheet.setCell(row, column, QVariant(static_cast<qlonglong>(value)));
}

void SummaryRun::write(int N, const SummaryFigures& f, int currentYear)
{
    SpreadsheetSheet sheet1 = excel_.worksheet(1, 1);
    SpreadsheetSheet sheet2 = excel_.worksheet(1, 2);
    SpreadsheetSheet sheet3 = excel_.worksheet(1, 3);
    const bool marked = N == 7 || N == 8;

    // Sheet 1: the organisation figures.
    const int r1 = N + 9;
    put(sheet1, 1, r1, 3, f.organisations, true);
    if (!marked) {
        put(sheet1, 1, r1, 4, f.withNomenclature, true);
        put(sheet1, 1, r1, 5, f.withInstruction, true);
    }
    put(sheet1, 1, r1, 6, f.withStorage, true);
    put(sheet1, 1, r1, 7, f.staff, true);
    if (!marked)
        put(sheet1, 1, r1, 8, f.withMovement, true);

    // Sheet 2: managerial (type 1) and personnel (type 2) records.
    const int r2 = N + 5;
    const TypeFigures& t1 = f.types[1];
    const TypeFigures& t2 = f.types[2];
    auto orZero = [currentYear](qint64 year) { return year == currentYear ? 0 : year; };
    if (N <= 7) {
        put(sheet2, 2, r2, 3, t1.total, false);
        put(sheet2, 2, r2, 4, orZero(t1.firstYear(currentYear)), false);
        put(sheet2, 2, r2, 5, t1.lastYear, false);
        put(sheet2, 2, r2, 6, t1.inventoried, false);
        put(sheet2, 2, r2, 7, orZero(t1.inventoriedFirstYear(currentYear)), false);
        put(sheet2, 2, r2, 8, t1.inventoriedLastYear, false);
        put(sheet2, 2, r2, 9, t1.overdue, false);
    }
    put(sheet2, 2, r2, 10, t2.total, false);
    put(sheet2, 2, r2, 11, t2.inventoried, false);
    if (N <= 7)
        put(sheet2, 2, r2, 12, t1.perYear, false);

    // The detailed rows of sets 1 and 2: one row per type, first years as they stand.
    if (N == 1 || N == 2) {
        struct Place {
            int type;
            SpreadsheetSheet* sheet;
            int sheetNo;
            int row;
        };
        const Place places[] = {{7, &sheet2, 2, N + 20},
                                {3, &sheet3, 3, N + 6},
                                {4, &sheet3, 3, N + 8},
                                {5, &sheet3, 3, N + 10},
                                {6, &sheet3, 3, N + 12}};
        for (const Place& p : places) {
            const TypeFigures& t = f.types[static_cast<size_t>(p.type)];
            const qint64 values[] = {t.rows,
                                     t.rowsWithStorage,
                                     t.rowStaff,
                                     t.total,
                                     t.firstYear(currentYear),
                                     t.lastYear,
                                     t.inventoried,
                                     t.inventoriedFirstYear(currentYear),
                                     t.inventoriedLastYear,
                                     t.overdue};
            for (int c = 0; c < 10; ++c)
                put(*p.sheet, p.sheetNo, p.row, 3 + c, values[c], false);
        }
    }

    // The marks of sets 7 and 8, last: these archives keep no such figures.
    if (marked)
        for (int c : {4, 5, 8})
            sheet1.setCell(r1, c, u"X"_s);
}

} // namespace reports
