// One measurement of the growth table (scripts/bench-table.sh), run in a fresh
// process on a register made by talven-admin demo:
//
//   table_measure STEP REGISTER_DIR [OUT_FILE]
//       prints "<milliseconds> <peak MiB> <resident MiB before> <after the step>
//       <peak growth MiB>"
//   table_measure run [--stdout FILE] PROGRAM ARGS...
//       runs a program and prints "<milliseconds> <its peak MiB> 0 0 <its peak MiB>"
//   table_measure utf8-script BACKUP OUT
//       writes the backup script in UTF-8 between BEGIN; and COMMIT; (the
//       sqlite3 shell's reference restore reads it)
//
// Steps: startup (process start to the main window's first paint, the list
// open, its first rows; peak of the whole process), open (the organisations
// list of the data module opened and read whole), sorted (the whole list
// opened ordered by name, narrowed to one form of ownership, then back to
// all: "Показать полный список"), export / export6 (the list export at the
// program's deflate level and at libxlsxwriter's 6), export-menu (the export
// from the shown main window's menu command, with its busy cursor and
// progress display), escape (on the shown main window, the name search of
// "завод" run with Enter, then, timed, Esc back to the whole list, painted),
// resident (on the shown main window: "<export ms> <resident MiB after the
// first paint> <after ordering by name, narrowing to one form of ownership
// and back to all> <after an export from the menu> <the export's peak growth
// MiB> <resident after the export once malloc_trim has returned the free
// heap>"), lxw / lxw-constant (libxlsxwriter reading the same rows from the
// open list and writing the same cells, default and constant-memory mode),
// backup (the backup script into OUT_FILE), bare (the bare sqlite3_step loop
// over the list's query), bare-shown (the same over the columns the main
// window's list shows), bare-list (the same over the columns the list reads
// with its rows: those shown, those its colours and its order by code need,
// and the key), again (the whole list narrowed to one form of
// ownership, then back to all: "любая"), again-changed (the same, another
// program having changed one organisation meanwhile: until the first rows
// and the count are shown), again-changed-whole (the same until the rest is
// read in idle time), summary (the summary passport, the list open before it
// as after start-up) beside summary-sql (its figures by one aggregate
// statement per set), branchlist (the list by branches, its workbook written
// and the list put back) beside branchlist-ref (the report's ordered query
// read by a plain cursor and streamed by libxlsxwriter in constant-memory
// mode); a report step keeps its workbook as OUT_FILE when one is named;
// startup-backup (the start with the day's automatic backup copy, below). The
// peak of a step is the process's resident high-water mark during the step
// (reset just before it), so it includes what was resident before. Every
// step but startup begins with the list read whole, as after a moment's idle
// time. When TALVEN_TABLE_SERVER names the register's server (its folder's
// talven.ini does too), the bare steps read through libpq and the other
// program changes the organisation on the server.
#include "app/startup/Program.h"
#include "data/AutoBackup.h"
#include "reports/DBMod.h"
#include "reports/spreadsheet/Spreadsheet.h"
#include "runtime/text/Cp1251.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/widgets/grid/DBGrid.h"
#include "runtime/xlsx/Workbook.h"
#include "ui/main/Main.h"

#include "support/BareLoop.h"
#include "support/ListWorkbook.h"
#include "support/Memory.h"
#include "support/ReportReferences.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

double mib(long kb)
{
    return double(kb) / 1024.0;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "table_measure: %s\n", what);
    std::exit(1);
}

// Milliseconds since this process was started (the kernel's start time has a
// resolution of one clock tick, 10 ms).
double sinceProcessStart()
{
    QFile f(u"/proc/self/stat"_s);
    if (!f.open(QIODevice::ReadOnly))
        fail("no /proc/self/stat");
    const QByteArray stat = f.readAll();
    // Fields after the command name (which may hold spaces) start at field 3.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22: starttime
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

void print(double ms, long peakKb, long beforeKb = 0, long afterKb = 0)
{
    std::printf("%.0f %.0f %.0f %.0f %.0f\n", ms, mib(peakKb), mib(beforeKb), mib(afterKb),
                mib(peakKb - beforeKb));
}

int organisationCount(rt::Connection& db)
{
    rt::Statement count(db, u"SELECT count(*) FROM organisations"_s);
    if (!count.step())
        fail("no organisations table");
    return int(rt::asInt(count.value(0)));
}

// The register's server when the run is on one (scripts/bench-table.sh with
// ENGINE=server writes it into talven.ini and here); empty on a file.
QString serverUri()
{
    return QString::fromUtf8(qgetenv("TALVEN_TABLE_SERVER"));
}

// The bare reference on a server: libpq on a connection of its own made
// before the timing, the whole result of the query at once, every value's
// bytes touched, no conversion and no copy.
class BareLibpq {
public:
    BareLibpq() : conn_(PQconnectdb(serverUri().toUtf8().constData()))
    {
        if (PQstatus(conn_) != CONNECTION_OK)
            fail("libpq cannot connect to the server");
    }
    ~BareLibpq() { PQfinish(conn_); }
    BareLibpq(const BareLibpq&) = delete;
    BareLibpq& operator=(const BareLibpq&) = delete;

    qint64 rows(const QString& sql)
    {
        PGresult* r = PQexecParams(conn_, sql.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            fail("libpq: the query failed");
        qint64 sink = 0;
        const int n = PQnfields(r), count = PQntuples(r);
        for (int row = 0; row < count; ++row)
            for (int c = 0; c < n; ++c)
                sink += PQgetlength(r, row, c) + PQgetvalue(r, row, c)[0];
        PQclear(r);
        sink_ += sink;
        return count;
    }

private:
    PGconn* conn_;
    qint64 sink_ = 0;
};

// ---- the first paint -------------------------------------------------------------

class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

void resetPeak();

// The name search run with Enter, then, timed, Esc back to the whole list
// until it is painted.
int escapeSearch(const rt::DialogScript& script)
{
    MainFrm->edSearch->setFocus();
    MainFrm->edSearch->setText(u"завод"_s);
    MainFrm->edSearchKeyPress(Qt::Key_Return);
    QCoreApplication::processEvents();
    const int found = DBMod->myOrgs->recordCount();
    resetPeak();
    const long before = bench::statusKb("VmRSS");
    QElapsedTimer clock;
    clock.start();
    MainFrm->edSearchKeyPress(Qt::Key_Escape);
    MainFrm->MainGrid->viewport()->repaint();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const long peak = bench::statusKb("VmHWM");
    if (found <= 0 || DBMod->myOrgs->recordCount() != organisationCount(DBMod->myServer) ||
        !script.unanswered().isEmpty())
        fail("Esc did not bring the whole list back");
    print(ms, peak, before, bench::statusKb("VmRSS"));
    return 0;
}

// Start-up to the first paint; then, for the "-menu" steps, the export or a report as its
// menu command runs it, with its busy cursor and progress display.
int onWindow(const QString& step)
{
    TDBMod::ConnectFailedDelayMs = 0;
    TMainFrm::AutoBackupAtStart = false; // startup-backup measures it
    rt::DialogScript script;             // any dialog would be a failure, never a wait
    Program program;
    PaintWatch watch;
    MainFrm->MainGrid->viewport()->installEventFilter(&watch);
    MainFrm->resize(1280, 900);
    MainFrm->show();
    QElapsedTimer guard;
    guard.start();
    while (!watch.painted && guard.elapsed() < 600'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double ms = sinceProcessStart();
    if (!watch.painted || DBMod->myOrgs->recordCount() != organisationCount(DBMod->myServer) ||
        !script.unanswered().isEmpty())
        fail("the main window did not show the list");
    if (step == u"startup") {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        print(ms, u.ru_maxrss);
        return 0;
    }
    // The rest of the list read in idle time, as a moment after start-up.
    while (DBMod->myOrgs->isFetching())
        QCoreApplication::processEvents();
    if (step == u"escape")
        return escapeSearch(script);
    const bool resident = step == u"resident";
    if (step != u"export-menu" && step != u"summary-menu" && step != u"branchlist-menu" && !resident)
        fail("unknown step");
    long filteredKb = 0;
    const long paintedKb = bench::statusKb("VmRSS");
    if (resident) {
        DBMod->myOrgs->setOrder(u"shortname"_s); // as a click on the title "Название"
        MainFrm->cbOwnership->setCurrentIndex(1);
        MainFrm->cbOwnershipChange();
        MainFrm->cbOwnership->setCurrentIndex(0); // "любая"
        MainFrm->cbOwnershipChange();
        QCoreApplication::processEvents();
        filteredKb = bench::statusKb("VmRSS");
    } else {
        // A register past the passport's 16-bit counters is told so.
        script.answerMessage(rt::MsgButton::Ok);
    }
    QStringList shown;
    reports::Spreadsheet::opener = [&shown](const QUrl& url) {
        shown << url.toLocalFile();
        return true;
    };
    resetPeak();
    const long before = bench::statusKb("VmRSS");
    QElapsedTimer clock;
    clock.start();
    if (step == u"export-menu" || resident)
        MainFrm->N22Click();
    else if (step == u"summary-menu")
        MainFrm->N15Click();
    else
        MainFrm->N18Click();
    QCoreApplication::processEvents();
    const double exportMs = double(clock.nsecsElapsed()) / 1e6;
    const long peak = bench::statusKb("VmHWM");
    if (shown.size() != 1 || !script.unanswered().isEmpty())
        fail("the command did not show one workbook");
    QFile::remove(shown.first());
    if (resident) {
        const long afterKb = bench::statusKb("VmRSS");
        // What the allocator merely keeps for reuse, handed back: the rest
        // is still held by someone.
        malloc_trim(0);
        std::printf("%.0f %.0f %.0f %.0f %.0f %.0f\n", exportMs, mib(paintedKb), mib(filteredKb),
                    mib(afterKb), mib(peak - before), mib(bench::statusKb("VmRSS")));
    } else
        print(exportMs, peak, before, bench::statusKb("VmRSS"));
    return 0;
}

// ---- the automatic backup copy at start ------------------------------------------

class FirstPaint : public QObject {
public:
    double ms = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && ms < 0)
            ms = sinceProcessStart();
        return QObject::eventFilter(watched, event);
    }
};

// startup-backup: the start as "startup", with the day's automatic copy on (due
// unless REGISTER_DIR/backups holds today's): "<ms to the first paint> <peak
// MiB> <ms from the first paint to the copy written, 0 when none was due> 0 0".
int startupWithBackup()
{
    TDBMod::ConnectFailedDelayMs = 0;
    rt::DialogScript script;
    Program program;
    const data::AutoBackup backup(TMainFrm::AutoBackupFolder(), data::readAutoBackupSettings(*SettingsFile));
    const bool due = backup.due();
    FirstPaint watch;
    MainFrm->MainGrid->viewport()->installEventFilter(&watch);
    MainFrm->resize(1280, 900);
    MainFrm->show();
    QElapsedTimer guard;
    guard.start();
    while ((watch.ms < 0 || (due && !QFileInfo::exists(backup.target()))) && guard.elapsed() < 600'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double copyMs = due ? sinceProcessStart() - watch.ms : 0;
    if (watch.ms < 0 || DBMod->myOrgs->recordCount() != organisationCount(DBMod->myServer) ||
        !script.unanswered().isEmpty() || (due && !QFileInfo::exists(backup.target())))
        fail("the main window did not show the list and write the copy");
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("%.0f %.0f %.0f 0 0\n", watch.ms, mib(u.ru_maxrss), copyMs);
    return 0;
}

// ---- steps on the data module ---------------------------------------------------

// Resets the process's resident high-water mark to its resident size.
void resetPeak()
{
    if (!bench::resetPeak())
        fail("cannot reset the peak (/proc/self/clear_refs)");
}

int onModule(const QString& step, const QString& out)
{
    TDBMod::ConnectFailedDelayMs = 0;
    rt::DialogScript script;
    TDBMod module;
    const int organisations = organisationCount(module.myServer);
    rt::Dataset& orgs = *module.myOrgs;
    const bool sorted = step == u"sorted";
    const bool whole = step == u"again-changed-whole";
    const bool again = sorted || step == u"again" || step == u"again-changed" || whole;
    if (sorted) // as a user comes to it: the whole list first, then narrowed
        orgs.setOrder(u"shortname"_s);
    const bool bareStep = step == u"bare" || step == u"bare-shown" || step == u"bare-list";
    if (step != u"open" && !bareStep && !step.endsWith(u"-ref") && step != u"summary-sql") {
        orgs.open();
        orgs.fetchAll(); // as after a moment's idle time
    }
    if (again)
        orgs.setFilter(u"ownership = 1"_s);
    if (step == u"again-changed" || whole) { // another program changes one organisation
        rt::Connection other;
        if (serverUri().isEmpty())
            other.open(u"talvendata.sdb"_s, {});
        else
            other.openServer(serverUri(), {});
        rt::Statement change(other, u"UPDATE organisations SET notes = ? WHERE id = 1"_s);
        change.bind(1, QString::number(QDateTime::currentMSecsSinceEpoch(), 16)).exec();
    }
    QStringList shown;
    reports::Spreadsheet::opener = [&shown](const QUrl& url) {
        shown << url.toLocalFile();
        return true;
    };
    const QString shownColumns = u"SELECT code, shortname, date_description, year_description_ls, "
                                 u"date_movement, year_transfer_ls, nextcheck FROM organisations"_s;
    std::unique_ptr<BareLibpq> libpq;
    QStringList listed;
    for (const QString& column : orgs.bulkColumns())
        listed << column;
    const QString listColumns = u"SELECT "_s + listed.join(u", "_s) + u" FROM organisations"_s;
    if (!serverUri().isEmpty() && bareStep)
        libpq = std::make_unique<BareLibpq>();
    if (step == u"export6")
        rt::xlsx::Workbook::setDeflateLevel(6);
    // A register past the passport's 16-bit counters is told so.
    script.answerMessage(rt::MsgButton::Ok);

    resetPeak();
    const long before = bench::statusKb("VmRSS");
    QElapsedTimer clock;
    clock.start();
    bool ok = true;
    if (step == u"open") {
        orgs.open();
        orgs.fetchAll();
        ok = orgs.recordCount() == organisations;
    } else if (bareStep) {
        const QString sql = step == u"bare" ? orgs.sql() : step == u"bare-list" ? listColumns : shownColumns;
        ok = (libpq ? libpq->rows(sql) : bench::readEveryColumn(module.myServer, sql).rows) == organisations;
    } else if (again) {
        orgs.setFilter(QString());
        if (whole) // the rest read in idle time, as the event loop does
            while (orgs.isFetching())
                QCoreApplication::processEvents();
        ok = orgs.recordCount() == organisations;
    } else if (step == u"export" || step == u"export6") {
        ok = module.ExportOrgList() && shown.size() == 1;
    } else if (step == u"lxw" || step == u"lxw-constant") {
        ok = bench::writeLibxlsxwriter(bench::readCells(orgs), out, step == u"lxw-constant");
    } else if (step == u"backup") {
        module.myTalven.WriteBackup(out);
    } else if (step == u"summary") {
        module.ReportSummary();
        ok = shown.size() == 1 && orgs.recordCount() == organisations;
    } else if (step == u"summary-sql") {
        ok = bench::summaryAggregates(module.myServer) != 0;
    } else if (step == u"branchlist") {
        module.ReportBranchList();
        ok = orgs.recordCount() == organisations && shown.size() == 1;
    } else if (step == u"branchlist-ref") {
        ok = bench::branchListStreamed(module, out) == organisations;
    } else {
        fail("unknown step");
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const long peak = bench::statusKb("VmHWM");
    const long after = bench::statusKb("VmRSS");
    if (!ok || !script.unanswered().isEmpty())
        fail("the step failed");
    // A report's workbook is kept as OUT_FILE when one is named (to compare them).
    if (!out.isEmpty() && (step == u"summary" || step == u"branchlist") && !QFile::copy(shown.first(), out))
        fail("cannot keep the workbook");
    for (const QString& f : std::as_const(shown))
        QFile::remove(f);
    print(ms, peak, before, after);
    return 0;
}

// ---- other programs -------------------------------------------------------------

int runProgram(int argc, char** argv)
{
    int first = 2;
    const char* output = nullptr;
    if (argc > 4 && std::strcmp(argv[2], "--stdout") == 0) {
        output = argv[3];
        first = 4;
    }
    if (first >= argc)
        fail("run: no program");
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid < 0)
        fail("cannot fork");
    if (pid == 0) {
        if (output) {
            const int fd = ::open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0)
                _exit(126);
            ::close(fd);
        } else {
            const int fd = ::open("/dev/null", O_WRONLY);
            if (fd >= 0)
                dup2(fd, STDOUT_FILENO);
        }
        execvp(argv[first], argv + first);
        _exit(127);
    }
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid)
        fail("cannot wait for the program");
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("the program failed");
    const double ms = double(end.tv_sec - start.tv_sec) * 1000.0 + double(end.tv_nsec - start.tv_nsec) / 1e6;
    print(ms, u.ru_maxrss);
    return 0;
}

int utf8Script(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        fail("cannot convert the script");
    out.write("BEGIN;\n");
    out.write(rt::cp1251::decodeToUtf8(in.readAll()));
    out.write("COMMIT;\n");
    return out.flush() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "run") == 0)
        return runProgram(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "utf8-script") == 0)
        return utf8Script(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr,
                     "usage: table_measure STEP REGISTER_DIR [OUT_FILE] | run [--stdout FILE] PROGRAM "
                     "ARGS... | utf8-script BACKUP OUT\n");
        return 2;
    }
    const QString step = QString::fromLocal8Bit(argv[1]);
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const QString out = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();
    // Workbooks and temporary files go to a folder of this run only.
    QTemporaryDir temp;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    if (!QDir::setCurrent(dir))
        fail("no register folder");
    if (step == u"startup-backup")
        return startupWithBackup();
    if (step == u"startup" || step.endsWith(u"-menu") || step == u"escape" || step == u"resident")
        return onWindow(step);
    return onModule(step, out);
}
