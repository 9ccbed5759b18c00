#pragma once

// One run of the summary passport: the workbook made from the template, the
// figures of its sets and the cells they go to.

#include "reports/spreadsheet/Spreadsheet.h"
#include "reports/summary/SummaryFigures.h"

#include <QStringList>

#include <vector>

namespace reports {

// The eight sets of the passport, in order: set N has condition N - 1.
const QStringList& summaryConditions();

class SummaryRun {
public:
    // The sets whose figures are computed together, on the first request.
    SummaryRun(Spreadsheet& excel, rt::Connection& db, QStringList conditions);

    Spreadsheet& excel() const { return excel_; }

    // The figures of the set with this condition (computed alone when it is
    // not one of the run's sets).
    const SummaryFigures& figures(const QString& condition);

    // Writes set N's cells: sheet 1 row N + 9, sheet 2 row N + 5, the
    // detailed rows of sets 1 and 2, and the "X" marks of sets 7 and 8 last.
    // A figure outside the range of its counter (0 to 65535 for the
    // organisation figures, 32-bit signed for the document figures) is
    // written as it is and noted.
    void write(int N, const SummaryFigures& f, int currentYear);

    // "лист 1, строка 10, столбец 3: 70000" for each figure noted so far.
    const QStringList& outOfRange() const { return outOfRange_; }

private:
    void put(SpreadsheetSheet& sheet, int sheetNo, int row, int column, qint64 value, bool sixteenBit);

    Spreadsheet& excel_;
    rt::Connection& db_;
    QStringList conditions_;
    std::vector<SummaryFigures> computed_; // empty until the first request
    SummaryFigures single_;
    QStringList outOfRange_;
};

} // namespace reports
