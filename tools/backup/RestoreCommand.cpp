#include "Checksum.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "ScriptReader.h"
#include "ScriptRestore.h"

#include "runtime/core/Error.h"
#include "runtime/sqlite/Sqlite.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace admin {

using support::openExisting;
using support::usage;

namespace {

// The count of statements done on the terminal, once the work has taken
// half a second; nothing when standard error is not a terminal.
class TerminalProgress {
public:
    explicit TerminalProgress(QString what) : what_(std::move(what)), tty_(::isatty(STDERR_FILENO) == 1)
    {
        clock_.start();
    }
    ~TerminalProgress()
    {
        if (shown_)
            QTextStream(stderr) << u'\n';
    }
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void operator()(qlonglong statements, qsizetype done, qsizetype total)
    {
        if (!tty_)
            return;
        const qint64 ms = clock_.elapsed();
        if (ms < 500 || (ms - lastMs_ < 100 && done < total))
            return;
        lastMs_ = ms;
        shown_ = true;
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        QTextStream(stderr) << u"\r%1: команд %2 (%3 %)"_s.arg(what_).arg(statements).arg(percent)
                            << Qt::flush;
    }

private:
    QString what_;
    bool tty_;
    bool shown_ = false;
    qint64 lastMs_ = 0;
    QElapsedTimer clock_;
};

// The file engine's rule for the end of a statement: only CREATE TRIGGER
// (after EXPLAIN, too) holds semicolons of its own before its end.
bool fileEngineComplete(QByteArrayView text)
{
    const auto startsWith = [text](QByteArrayView word) {
        return text.size() >= word.size() && text.first(word.size()).compare(word, Qt::CaseInsensitive) == 0;
    };
    if (!startsWith("CREATE") && !startsWith("EXPLAIN"))
        return true;
    return rt::Connection::isCompleteScript(text.toByteArray());
}

} // namespace

int restore(const QStringList& arguments)
{
    QStringList args = arguments;
    const bool dryRun = args.removeAll(u"--dry-run"_s) > 0;
    if (args.size() != 2 || args[0].startsWith(u"--"_s) || args[1].startsWith(u"--"_s))
        return usage(u"restore [--dry-run] FILE DB"_s);
    const QString& script = args[0];
    const QString& target = args[1];
    const QString shownTarget = support::shownName(target);
    try {
        // The target first: a database that cannot be opened is named before
        // the script is read.
        rt::Connection db;
        rt::Connection::Options options;
        // A dry run compiles the statements without running them, over a
        // connection that cannot write.
        options.readOnly = dryRun;
        openExisting(db, target, options);

        if (!QFileInfo::exists(script))
            throw rt::IoError(u"Файл %1 не найден"_s.arg(script));
        const ChecksumCheck checksum = checkChecksum(script);
        ScriptReader reader(script, db.kind() == rt::Connection::Kind::File ? fileEngineComplete
                                                                            : ScriptReader::Complete());
        ScriptRestore restore(db, reader);
        TerminalProgress progress(dryRun ? u"Проверка"_s : u"Восстановление"_s);
        auto report = [&progress](qlonglong n, qsizetype done, qsizetype total) { progress(n, done, total); };
        std::vector<TableRows> tables;
        if (dryRun && db.kind() == rt::Connection::Kind::Server) {
            // The server checks the values too: the rows are written in a
            // transaction that is rolled back.
            rt::Transaction trial(db, rt::Transaction::Write);
            tables = restore.run(true, report);
        } else if (dryRun) {
            tables = restore.run(false, report);
        } else {
            rt::Transaction transaction(db, rt::Transaction::Write);
            tables = restore.run(true, report);
            transaction.commit();
        }
        QTextStream(stdout) << checksum.note << u'\n';
        std::vector<std::pair<QString, qlonglong>> rows;
        for (const TableRows& t : tables)
            rows.emplace_back(t.table, t.rows);
        support::printTables(
            dryRun ? u"Проверка %1: сценарий полон, база данных %2 не изменена. Будет восстановлено:"_s.arg(
                         script, shownTarget)
                   : u"Восстановлено из %1 в %2:"_s.arg(script, shownTarget),
            rows);
        return 0;
    } catch (const ScriptProblem& e) {
        // The transaction has rolled back: the database is as it was.
        QTextStream(stderr) << (e.line > 0 ? u"%1, строка %2: %3"_s.arg(script).arg(e.line).arg(e.message)
                                           : u"%1: %2"_s.arg(script, e.message))
                            << u"\nБаза данных не изменена.\n"_s;
        return 1;
    } catch (const rt::Error& e) {
        return support::printError(e);
    }
}

} // namespace admin
