// The counting behind the charts window: organisations per branch.
#include "reports/DBMod.h"
#include "runtime/widgets/chart/BarSeries.h"

using namespace Qt::Literals::StringLiterals;

void TDBMod::FillBranchChart(rt::BarSeries& series)
{
    // One row per top-level branch with organisations, by the branch's id; an
    // organisation whose branch matches no branch row is not counted.
    rt::Statement query(myServer, u"SELECT COUNT(*), branches.title FROM organisations, branches "
                                  u"WHERE organisations.branch = branches.id "
                                  u"GROUP BY branches.id, branches.title ORDER BY branches.id"_s);
    const rt::BarSeries::Batch batch(series);
    while (query.step())
        series.Add(rt::asDouble(query.value(0)), rt::asText(query.value(1)));
}
