// The main window on a register of 100,000 organisations, shown offscreen with
// the list open: a filter change through the ownership drop-down, a search
// keystroke (the fourth letter drops the condition, orders by name and
// locates; a fifth only locates), clicks on column titles, a control view
// switched on, and scrolling the list page by page with the row colours on and
// with no colour handler. Each action is timed up to the repainted grid,
// beside a bare sqlite3_step loop over the same query that reads every column,
// on the same connection. Every benchmark puts the window into its own
// starting state before its timed loop (startFrom), so none depends on another
// or on the run order; the cases with the list ordered by name are benchmarks
// of their own.
#include "app/startup/Program.h"
#include "reports/DBMod.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/widgets/grid/DBGrid.h"
#include "runtime/widgets/grid/GridHeaderView.h"
#include "ui/main/ControlViews.h"
#include "ui/main/Main.h"

#include "support/BareLoop.h"
#include "support/ProgramSession.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Organisations = 100000;

// The demo register, the whole program on it and the main window shown with
// the list open. Built on first use.
using Session = bench::ProgramSession;

// Destroyed by main() while the application object still exists.
std::unique_ptr<Session> current;

Session& session()
{
    if (!current)
        current =
            std::make_unique<Session>(QString::fromUtf8(TALVEN_ADMIN_PATH), Organisations, QSize(1280, 900));
    return *current;
}

// Lets the window lay out and repaint what the action changed.
void settle()
{
    QCoreApplication::processEvents();
}

bool dialogsAsked(benchmark::State& state)
{
    if (session().script.unanswered().isEmpty())
        return false;
    state.SkipWithError(session().script.unanswered().join(u"; "_s).toStdString().c_str());
    return true;
}

// Chooses an item of a drop-down as the user does.
void choose(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
    settle();
}

void typeLetter(QWidget* box, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(box, &release);
    settle();
}

// A click in the middle of a column's title cell.
void clickTitle(int column)
{
    rt::DBGrid* grid = MainFrm->MainGrid;
    QHeaderView* header = grid->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() - 4));
    settle();
}

enum class Order { None, ByName };

// The window as after start-up — no search text, any form of ownership, no
// control view, the full list — with no order in force or ordered by name (as
// after a title click on "Название" or a search of four letters).
void startFrom(Order order)
{
    session();
    MainFrm->edSearch->clear();
    MainFrm->N39Click(); // "Показать полный список": every condition and view off
    MainFrm->cbOwnership->setCurrentIndex(0);
    if (order == Order::ByName) {
        MainFrm->MainGrid->setSortMarker(u"shortname"_s, false);
        DBMod->myOrgs->setOrder(u"shortname ASC"_s);
    } else {
        MainFrm->MainGrid->setSortMarker(QString(), false);
        DBMod->myOrgs->setOrder(QString());
    }
    settle();
    if (DBMod->myOrgs->recordCount() != Organisations || !DBMod->myOrgs->filter().isEmpty()) {
        std::fprintf(stderr, "the window did not return to the full list\n");
        std::exit(1);
    }
}

Order orderOf(const benchmark::State& state, int arg)
{
    return state.range(arg) != 0 ? Order::ByName : Order::None;
}

void bareLoop(benchmark::State& state, const QString& sql)
{
    session();
    qint64 rows = 0;
    for (auto _ : state) {
        const bench::BareResult r = bench::readEveryColumn(DBMod->myServer, sql);
        benchmark::DoNotOptimize(r.sink);
        rows = r.rows;
    }
    state.counters["rows"] = double(rows);
}

// ---- filter change -----------------------------------------------------------

// Ownership position 4 ("Частная"): from the full list to one form of ownership;
// position 0 ("любая"): back from it to the full list. The second argument: 1
// with the list ordered by name, 0 with no order.
void BM_Window_Ownership(benchmark::State& state)
{
    startFrom(orderOf(state, 1));
    QComboBox* combo = MainFrm->cbOwnership;
    const int target = int(state.range(0));
    const int other = target == 0 ? 4 : 0;
    for (auto _ : state) {
        state.PauseTiming();
        choose(combo, other);
        state.ResumeTiming();
        choose(combo, target);
    }
    if (dialogsAsked(state))
        return;
    state.counters["rows"] = double(DBMod->myOrgs->recordCount());
    state.SetLabel(MainFrm->statusText().toStdString());
}

void BM_Bare_Ownership(benchmark::State& state)
{
    bareLoop(state, state.range(0) == 0 ? u"SELECT * FROM organisations"_s
                                        : u"SELECT * FROM organisations WHERE ownership=4"_s);
}

// ---- search as you type ------------------------------------------------------

// The fourth letter with an ownership condition in force: the list runs
// without condition, ordered by name, and moves to the first match (first
// argument 1: a text no name contains, so every name is compared). Second
// argument 1: the list was already ordered by name (as after an earlier
// search), 0: the first search, which orders it.
void BM_Window_SearchFourthLetter(benchmark::State& state)
{
    const Order order = orderOf(state, 1);
    startFrom(order);
    QLineEdit* box = MainFrm->edSearch;
    const QString text = state.range(0) == 0 ? u"Школ"_s : u"Жжжж"_s;
    choose(MainFrm->cbOwnership, 4);
    for (auto _ : state) {
        state.PauseTiming();
        box->setText(text.left(3)); // applies the parts again: ownership=4
        if (order == Order::None)
            DBMod->myOrgs->setOrder(QString());
        settle();
        state.ResumeTiming();
        typeLetter(box, text.at(3));
    }
    if (dialogsAsked(state))
        return;
    state.counters["rows"] = double(DBMod->myOrgs->recordCount());
    state.counters["current_row"] = double(DBMod->myOrgs->currentRow());
}

// A fifth letter: the list is already unfiltered and ordered by name; it only
// locates.
void BM_Window_SearchFifthLetter(benchmark::State& state)
{
    startFrom(Order::None);
    QLineEdit* box = MainFrm->edSearch;
    const QString text = state.range(0) == 0 ? u"Школа"_s : u"Жжжжж"_s;
    box->setText(text.left(4));
    settle();
    for (auto _ : state) {
        state.PauseTiming();
        box->setText(text.left(4));
        settle();
        state.ResumeTiming();
        typeLetter(box, text.at(4));
    }
    if (dialogsAsked(state))
        return;
    state.counters["current_row"] = double(DBMod->myOrgs->currentRow());
}

void BM_Bare_Open(benchmark::State& state)
{
    bareLoop(state, u"SELECT * FROM organisations"_s);
}

// ---- ordering by column titles -------------------------------------------------

// Range 0: "Код" (branch, sub-branch, number); 1: "Название". The column is
// ordered by one untimed click first; every timed click flips the direction,
// so each one orders the 100,000 rows anew.
void BM_Window_TitleClick(benchmark::State& state)
{
    startFrom(Order::None);
    const int column = int(state.range(0));
    const QString field = column == 0 ? u"branch"_s : u"shortname"_s;
    clickTitle(column);
    for (auto _ : state)
        clickTitle(column);
    if (dialogsAsked(state))
        return;
    if (MainFrm->MainGrid->sortColumn() != column || !DBMod->myOrgs->orderText().startsWith(field)) {
        state.SkipWithError("the title click did not order the list");
        return;
    }
    state.SetLabel(DBMod->myOrgs->orderText().toStdString());
}

void BM_Bare_Order(benchmark::State& state)
{
    bareLoop(state, state.range(0) == 0
                        ? u"SELECT * FROM organisations ORDER BY branch DESC, subbranch DESC, num DESC"_s
                        : u"SELECT * FROM organisations ORDER BY shortname"_s);
}

// ---- control views and row colours ------------------------------------------

// "Задолженники по передаче (Упр.)" switched on: the list runs with its
// condition and repaints (switching it off again is not timed). Argument 1:
// with the list ordered by name, 0: with no order.
void BM_Window_TransferView(benchmark::State& state)
{
    startFrom(orderOf(state, 0));
    QAction* item = MainFrm->N9;
    for (auto _ : state) {
        item->trigger();
        settle();
        state.PauseTiming();
        item->trigger();
        settle();
        state.ResumeTiming();
    }
    if (dialogsAsked(state))
        return;
    item->trigger();
    settle();
    state.counters["rows"] = double(DBMod->myOrgs->recordCount());
    state.SetLabel(DBMod->myOrgs->filter().toStdString());
}

void BM_Bare_TransferView(benchmark::State& state)
{
    session();
    bareLoop(state, u"SELECT * FROM organisations WHERE "_s + views::viewCondition(u"N9"_s, CurrentYear));
}

// One page down the list and the grid painted at once (range 1: row colours
// on; 0: no colour handler). At the end of the list it starts from the top
// again, untimed.
void BM_Window_ScrollPage(benchmark::State& state)
{
    startFrom(Order::None);
    rt::DBGrid* grid = MainFrm->MainGrid;
    const bool colours = state.range(0) != 0;
    if (!colours)
        grid->setRowColorFunction({});
    QScrollBar* bar = grid->verticalScrollBar();
    bar->setValue(0);
    settle();
    qint64 pages = 0;
    for (auto _ : state) {
        if (bar->value() >= bar->maximum()) {
            state.PauseTiming();
            bar->setValue(0);
            settle();
            state.ResumeTiming();
        }
        bar->setValue(bar->value() + bar->pageStep());
        grid->viewport()->repaint();
        ++pages;
    }
    state.counters["rows_per_page"] = double(bar->pageStep());
    state.counters["pages"] = double(pages);
    if (!colours)
        grid->setRowColorFunction([](int row) { return MainFrm->MainGridGetCellParams(row); });
    bar->setValue(0);
    settle();
}

BENCHMARK(BM_Bare_Ownership)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Window_Ownership)
    ->ArgNames({"target", "sorted"})
    ->ArgsProduct({{4, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Bare_Open)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Window_SearchFourthLetter)
    ->ArgNames({"nomatch", "sorted"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Window_SearchFifthLetter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bare_Order)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Window_TitleClick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bare_TransferView)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Window_TransferView)
    ->ArgName("sorted")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Window_ScrollPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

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
