#pragma once

#include "data/DBModUnit.h"

namespace reports {
class SummaryRun;
}
namespace rt {
class BarSeries;
class Progress;
} // namespace rt

// The program's data module: the data layer's part (connection, datasets,
// look-ups, branch and numbering operations, detail-list commands, record
// rules) completed with the report operations, which live in this layer.
// Each report operation is defined in its own folder under reports/.
class TDBMod final : public TDBModData {
    Q_OBJECT
public:
    using TDBModData::TDBModData;

    // The organisation list as shown, and the losses by sub-branch (reports/lists).
    // progress, when given, is told the count of organisations written; cause,
    // when given, receives the error's text when the export fails.
    bool ExportOrgList(rt::Progress* progress = nullptr, QString* cause = nullptr);
    void ReportLosses();
    // The list by branches (reports/branchlist).
    void ReportBranchList(rt::Progress* progress = nullptr);
    // The summary passport (reports/summary); FillSummarySet computes set N
    // (1 to 8) of the passport and writes its cells.
    void ReportSummary(rt::Progress* progress = nullptr);
    void FillSummarySet(reports::SummaryRun& run, int N, const QString& condition);
    // The counting of the charts window (reports/charts): one point per
    // branch with organisations, added to the chart's series.
    void FillBranchChart(rt::BarSeries& series);
};

// The data module's instance, created at start-up and living until the end.
extern TDBMod* DBMod;
