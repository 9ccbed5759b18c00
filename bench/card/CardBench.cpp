// The card on a register of 100,000 organisations: opened from "Карточка" on
// one organisation, every tab brought to the front in turn and painted (the
// detail tabs open and close their lists' datasets), then closed with
// "Отменить". Beside it, a bare sqlite3_step loop over the same
// organisation's rows: its organisations row and its rows of the five detail
// tables, every column read.
#include "app/startup/Program.h"
#include "reports/DBMod.h"
#include "runtime/ui/Dialogs.h"
#include "ui/card/OrgFrmUnit.h"
#include "ui/main/Main.h"

#include "support/BareLoop.h"
#include "support/ProgramSession.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Organisations = 100000;

// The program on the demo register, the list open on an organisation in its
// middle, with rows in the detail tables.
class Session : public bench::ProgramSession {
public:
    Session() : ProgramSession(QString::fromUtf8(TALVEN_ADMIN_PATH), Organisations)
    {
        DBMod->myOrgs->moveTo(Organisations / 2);
        id = rt::asInt(DBMod->myOrgs->value(u"id"_s));
    }
    qlonglong id = 0;
};

std::unique_ptr<Session> current;

Session& session()
{
    if (!current)
        current = std::make_unique<Session>();
    return *current;
}

void BM_Card_OpenWalkTabsClose(benchmark::State& state)
{
    Session& s = session();
    int tabs = 0;
    for (auto _ : state) {
        s.script.answerModal([&](QDialog* d) {
            d->show();
            QCoreApplication::processEvents();
            d->repaint();
            for (int tab = 1; tab < 5; ++tab) {
                OrgFrm->PageControl1->setCurrentIndex(tab);
                QCoreApplication::processEvents();
                d->repaint();
                ++tabs;
            }
            OrgFrm->btnCancel->click();
            return d->result();
        });
        MainFrm->N20Click();
    }
    if (!s.script.unanswered().isEmpty() || s.script.pendingAnswers() != 0) {
        state.SkipWithError("the card asked a question");
        return;
    }
    if (rt::asInt(DBMod->myOrgs->value(u"id"_s)) != s.id || OrgFrm->isVisible()) {
        state.SkipWithError("the card did not open and close on the organisation");
        return;
    }
    state.counters["tabs"] = double(tabs) / double(state.iterations());
    state.SetLabel(OrgFrm->windowTitle().toStdString());
}

void BM_Bare_OrganisationRows(benchmark::State& state)
{
    Session& s = session();
    const QString id = QString::number(s.id);
    const QStringList queries{
        u"SELECT * FROM organisations WHERE id = "_s + id, u"SELECT * FROM documents WHERE org_id = "_s + id,
        u"SELECT * FROM losses WHERE org_id = "_s + id,    u"SELECT * FROM events WHERE org_id = "_s + id,
        u"SELECT * FROM seminars WHERE org_id = "_s + id,  u"SELECT * FROM names WHERE org_id = "_s + id,
    };
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const QString& sql : queries) {
            const bench::BareResult r = bench::readEveryColumn(DBMod->myServer, sql);
            benchmark::DoNotOptimize(r.sink);
            rows += r.rows;
        }
    }
    state.counters["rows"] = double(rows);
}

// The list moves one row down (and the window repaints) while the card is
// hidden: range 0 before the card was ever shown, 1 after (its controls are
// bound then and follow the list's current row).
void BM_List_NextRow(benchmark::State& state)
{
    Session& s = session();
    if (state.range(0) == 1 && !OrgFrm->ShownTab() && OrgFrm->windowTitle().isEmpty()) {
        state.SkipWithError("run after the card benchmark");
        return;
    }
    rt::Dataset* orgs = DBMod->myOrgs;
    for (auto _ : state) {
        if (orgs->currentRow() >= orgs->recordCount() - 1)
            orgs->first();
        orgs->next();
        QCoreApplication::processEvents();
    }
    orgs->locate(u"id"_s, s.id);
    QCoreApplication::processEvents();
}

BENCHMARK(BM_Bare_OrganisationRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_List_NextRow)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Card_OpenWalkTabsClose)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_List_NextRow)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    current.reset();
    benchmark::Shutdown();
    return 0;
}
