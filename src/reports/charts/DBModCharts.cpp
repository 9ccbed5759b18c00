// The counting behind the charts window: organisations per branch.
#include "reports/DBMod.h"
#include "runtime/widgets/chart/BarSeries.h"

using namespace Qt::Literals::StringLiterals;

void TDBMod::FillBranchChart(rt::BarSeries& series)
{
    // One row per top-level branch with organisations; an organisation whose
    // branch matches no branch row is not counted.
    rt::Statement query(myServer, u"SELECT COUNT(*), title FROM organisations, branches "
                                  u"WHERE organisations.branch = branches.id GROUP BY branch"_s);
    const rt::BarSeries::Batch batch(series);
    while (query.step())
        series.Add(rt::asDouble(query.value(0)), rt::asText(query.value(1)));
}
