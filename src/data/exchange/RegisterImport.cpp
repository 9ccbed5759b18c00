#include "data/exchange/RegisterImport.h"

#include "data/ChangeLog.h"
#include "data/NameFolds.h"
#include "data/NameRules.h"
#include "data/exchange/ImportState.h"
#include "runtime/core/Error.h"
#include "runtime/core/Progress.h"
#include "runtime/sqlite/Sqlite.h"
#include "runtime/xlsx/Workbook.h"

#include <QHash>
#include <QSet>

#include <map>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace exchange {

using detail::ColumnSpec;
using detail::ParsedSheet;
using detail::Row;
using detail::SheetSpec;
using detail::Type;

namespace {

// A workbook for import is read under caps of its own: the organisations
// sheet takes about 1.75 kB a row (175 MB for 100,000 organisations, every
// sheet 310 MB, 54 MB compressed at the export's level), so a register of
// 200,000 fits; the reader holds a sheet's cells, not its text, so the caps
// bound the time it takes. A sheet that inflates far more than its size (a
// zip bomb) is refused by the ratio.
rt::xlsx::LoadLimits importLimits()
{
    rt::xlsx::LoadLimits limits;
    limits.maxFileBytes = 128ull << 20;
    limits.maxPartBytes = 512ull << 20;
    limits.maxTotalBytes = 1024ull << 20;
    return limits;
}

// How far along the first row column titles are looked for.
constexpr unsigned HeaderColumns = 256;

// A row's value in a column of its sheet; null where the sheet lacks it.
QVariant value(const ParsedSheet& s, const Row& r, const char* column)
{
    const int c = detail::columnOf(*s.spec, column);
    return c < 0 ? QVariant() : s.value(r, size_t(c));
}

// A row's value in the column of its sheet's spec; null for -1.
QVariant at(const ParsedSheet& s, const Row& r, int column)
{
    return column < 0 ? QVariant() : s.value(r, size_t(column));
}

QString pathText(const std::vector<qlonglong>& path)
{
    QStringList parts;
    for (qlonglong c : path)
        parts << codes::branchCodeText(c);
    return parts.join(u'.');
}

} // namespace

namespace detail {

int columnOf(const SheetSpec& spec, const char* name)
{
    for (size_t i = 0; i < spec.columns.size(); ++i)
        if (QByteArrayView(spec.columns[i].name) == name)
            return int(i);
    return -1;
}

const SheetSpec& sheetSpec(const char* name)
{
    for (const SheetSpec& s : sheetSpecs())
        if (QByteArrayView(s.name) == name)
            return s;
    throw rt::Error(u"Нет листа %1"_s.arg(QString::fromLatin1(name)));
}

ImportProblem rowProblem(const ParsedSheet& sheet, const Row& row, const char* column, const QString& reason)
{
    if (!row.origin)
        return {QString::fromLatin1(sheet.spec->name), row.sheetRow, reason};
    const RecordOrigin& o = *row.origin;
    const int c = column ? columnOf(*sheet.spec, column) : -1;
    const bool known = c >= 0 && size_t(c) < o.lines.size() && o.lines[size_t(c)] > 0;
    return {
        {}, known ? o.lines[size_t(c)] : o.line, reason, o.file, known ? o.elements[size_t(c)] : u"eac"_s};
}

} // namespace detail

QString problemText(const ImportProblem& p)
{
    if (!p.file.isEmpty()) {
        QString where = u"файл "_s + p.file;
        if (p.row > 0)
            where += u", строка %1"_s.arg(p.row);
        if (!p.element.isEmpty())
            where += u", элемент "_s + p.element;
        return where + u": "_s + p.reason;
    }
    if (p.row <= 0)
        return u"лист %1: %2"_s.arg(p.sheet, p.reason);
    return u"лист %1, строка %2: %3"_s.arg(p.sheet).arg(p.row).arg(p.reason);
}

struct RegisterImport::State {
    std::shared_ptr<const rt::xlsx::Workbook> book; // the cells of the sheets read from a workbook
    detail::Sheets sheets;
    bool checked = false;
    bool clean = false;
    ImportPlan planned; // what the check told

    const ParsedSheet* sheet(const char* name) const
    {
        const auto it = sheets.find(QString::fromLatin1(name));
        return it == sheets.end() ? nullptr : &it->second;
    }
};

namespace {

// What the register holds that the workbook refers to.
struct RegisterView {
    QHash<QString, qlonglong> branches;                             // code text -> id
    QHash<QString, qlonglong> supervisors;                          // name -> id
    QHash<QString, QList<QPair<qlonglong, QString>>> organisations; // code -> (id, name key)

    explicit RegisterView(rt::Connection& db)
    {
        QHash<qlonglong, QPair<qlonglong, qlonglong>> rows; // id -> (code, parent)
        rt::Statement b = db.prepare(u"SELECT id, code, parent_id FROM branches"_s);
        while (b.step())
            rows.insert(b.int64(0), {b.int64(1), b.int64(2)});
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            std::vector<qlonglong> path;
            if (it->second != 0)
                path.push_back(rows.value(it->second).first);
            path.push_back(it->first);
            branches.insert(pathText(path), it.key());
        }
        rt::Statement s = db.prepare(u"SELECT id, name FROM supervisors ORDER BY id"_s);
        while (s.step())
            if (!supervisors.contains(s.text(1)))
                supervisors.insert(s.text(1), s.int64(0));
        rt::Statement o = db.prepare(u"SELECT id, code, shortname FROM organisations ORDER BY id"_s);
        while (o.step())
            if (!o.text(1).isEmpty())
                organisations[o.text(1)].append({o.int64(0), data::nameKey(o.text(2))});
    }
};

// Whom each row of the file is for, decided once for the check and the run.
struct Matching {
    // By row of the organisations sheet: the register's organisation it
    // updates, 0 for a new one.
    std::vector<qlonglong> targets;
    struct Owner {
        int row = -1;      // a row of the organisations sheet
        qlonglong id = 0;  // else an organisation of the register the file does not name
        bool skip = false; // the organisation has this row already
    };
    std::map<QString, std::vector<Owner>> owners; // by detail sheet, by row
};

// The register's columns a detail sheet writes, org_id first.
QStringList detailColumns(const ParsedSheet& s)
{
    QStringList columns{u"org_id"_s};
    for (size_t k = 0; k < s.spec->columns.size(); ++k)
        if (s.present[k] && s.spec->columns[k].target)
            columns << QString::fromLatin1(s.spec->columns[k].target);
    return columns;
}

QVariantList detailValues(const ParsedSheet& s, const Row& r, qlonglong org)
{
    QVariantList values{org};
    for (size_t k = 0; k < s.spec->columns.size(); ++k)
        if (s.present[k] && s.spec->columns[k].target)
            values << s.value(r, k);
    return values;
}

// "?, ?, ?": a parameter for each column.
QString marks(const QStringList& columns)
{
    QStringList parts(columns.size(), u"?"_s);
    return parts.join(u", "_s);
}

QString quotedList(const QStringList& columns, const QString& form, const QString& separator)
{
    QStringList parts;
    for (const QString& c : columns)
        parts << form.arg(c);
    return parts.join(separator);
}

// The plan over a parsed file and the register as it is now: the counts,
// every reference that leads nowhere, and whom each row is for.
ImportPlan plan(rt::Connection& db, const RegisterImport::State& state, const RegisterView& reg,
                QList<ImportProblem> problems, Matching& match)
{
    ImportPlan p;
    match = {};
    const auto problem = [&](const ParsedSheet& sheet, const Row& r, const char* column,
                             const QString& reason) {
        problems.append(detail::rowProblem(sheet, r, column, reason));
    };
    QSet<QString> sheetBranches;
    QSet<QString> sheetSupervisors;
    if (const ParsedSheet* branches = state.sheet("branches")) {
        for (const Row& r : branches->rows) {
            const QString code = value(*branches, r, "code").toString();
            const std::vector<qlonglong> path = detail::branchPath(code);
            if (path.empty())
                problem(*branches, r, "code", u"код отрасли «%1» не похож на «01» или «01.02»"_s.arg(code));
            else
                sheetBranches.insert(pathText(path));
        }
        for (const Row& r : branches->rows) {
            const std::vector<qlonglong> path = detail::branchPath(value(*branches, r, "code").toString());
            if (path.size() == 2 && !sheetBranches.contains(pathText({path[0]})) &&
                !reg.branches.contains(pathText({path[0]})))
                problem(*branches, r, "code",
                        u"нет отрасли %1, к которой относится подотрасль %2"_s.arg(pathText({path[0]}),
                                                                                   pathText(path)));
            else if (!path.empty() && !reg.branches.contains(pathText(path)))
                ++p.newBranches;
        }
    }
    if (const ParsedSheet* visors = state.sheet("supervisors")) {
        for (const Row& r : visors->rows) {
            const QString name = value(*visors, r, "name").toString();
            if (!reg.supervisors.contains(name) && !sheetSupervisors.contains(name))
                ++p.newSupervisors;
            sheetSupervisors.insert(name);
        }
    }
    const auto branchKnown = [&](const QString& text) {
        return reg.branches.contains(text) || sheetBranches.contains(text);
    };

    // An organisation of the file updates the register's one with the same
    // code and the same name up to the search's rule, each at most once: of
    // several such in the register the first not yet taken.
    QHash<QString, int> firstRow; // the file's code -> its first row
    QSet<qlonglong> taken;
    if (const ParsedSheet* orgs = state.sheet("organisations")) {
        const int branchColumn = detail::columnOf(*orgs->spec, "branch");
        const int subColumn = detail::columnOf(*orgs->spec, "subbranch");
        const int visorColumn = detail::columnOf(*orgs->spec, "kurator");
        const int codeColumn = detail::columnOf(*orgs->spec, "code");
        const int nameColumn = detail::columnOf(*orgs->spec, "shortname");
        // What is wrong with a branch and sub-branch, the same for every row
        // that gives them.
        struct Branches {
            QString unknownBranch, unknownSub, apart;
        };
        QHash<QPair<QString, QString>, Branches> branchesOf;
        const auto checkBranches = [&](const QString& branch, const QString& sub) {
            Branches b;
            const std::vector<qlonglong> bp = detail::branchPath(branch);
            const std::vector<qlonglong> sp = detail::branchPath(sub);
            const bool branchOk = branch.isEmpty() || (bp.size() == 1 && branchKnown(pathText(bp)));
            const bool subOk = sub.isEmpty() || (sp.size() == 2 && branchKnown(pathText(sp)));
            if (!branchOk)
                b.unknownBranch = u"неизвестная отрасль «%1»"_s.arg(branch);
            if (!subOk)
                b.unknownSub = u"неизвестная подотрасль «%1»"_s.arg(sub);
            if (branchOk && subOk && !sub.isEmpty() && !branch.isEmpty() && sp[0] != bp[0])
                b.apart = u"подотрасль %1 не относится к отрасли %2"_s.arg(pathText(sp), pathText(bp));
            return b;
        };
        for (const Row& r : orgs->rows) {
            const QString branch = at(*orgs, r, branchColumn).toString().trimmed();
            const QString sub = at(*orgs, r, subColumn).toString().trimmed();
            auto checked = branchesOf.constFind({branch, sub});
            if (checked == branchesOf.cend())
                checked = branchesOf.insert({branch, sub}, checkBranches(branch, sub));
            if (!checked->unknownBranch.isEmpty())
                problem(*orgs, r, "branch", checked->unknownBranch);
            if (!checked->unknownSub.isEmpty())
                problem(*orgs, r, "subbranch", checked->unknownSub);
            if (!checked->apart.isEmpty())
                problem(*orgs, r, "subbranch", checked->apart);
            const QString visor = at(*orgs, r, visorColumn).toString();
            if (!visor.isEmpty() && !reg.supervisors.contains(visor) && !sheetSupervisors.contains(visor))
                problem(*orgs, r, "kurator", u"неизвестный куратор «%1»"_s.arg(visor));

            const QString code = at(*orgs, r, codeColumn).toString();
            qlonglong target = 0;
            const auto stored = code.isEmpty() ? reg.organisations.cend() : reg.organisations.constFind(code);
            if (stored != reg.organisations.cend()) {
                // The name's key only matters when the register has the code.
                const QString key = data::nameKey(at(*orgs, r, nameColumn).toString());
                for (const auto& [id, storedKey] : *stored)
                    if (storedKey == key && !taken.contains(id)) {
                        target = id;
                        break;
                    }
            }
            if (target != 0) {
                taken.insert(target);
                ++p.updatedOrganisations;
            } else {
                ++p.newOrganisations;
            }
            if (!code.isEmpty() && !firstRow.contains(code))
                firstRow.insert(code, int(match.targets.size()));
            match.targets.push_back(target);
        }
    }

    // Detail rows go to their record's organisation, else to the file's
    // first organisation with their code, else to the register's first; a
    // row an updated organisation has already is not added twice.
    for (const SheetSpec& spec : detail::sheetSpecs()) {
        const ParsedSheet* s = state.sheet(spec.name);
        if (!s || detail::columnOf(spec, "org_code") < 0)
            continue;
        const QStringList columns = detailColumns(*s);
        std::optional<rt::Statement> exists;
        QSet<QString> planned; // rows of updated organisations the file gives twice
        std::vector<Matching::Owner>& owners = match.owners[QString::fromLatin1(spec.name)];
        const int codeColumn = detail::columnOf(spec, "org_code");
        int rows = 0;
        for (const Row& r : s->rows) {
            Matching::Owner owner;
            const QString code = at(*s, r, codeColumn).toString();
            const auto first = r.owner >= 0 ? firstRow.cend() : firstRow.constFind(code);
            const auto stored = r.owner >= 0 || first != firstRow.cend() ? reg.organisations.cend()
                                                                         : reg.organisations.constFind(code);
            if (r.owner >= 0)
                owner.row = r.owner;
            else if (first != firstRow.cend())
                owner.row = *first;
            else if (stored != reg.organisations.cend())
                owner.id = stored->constFirst().first;
            else
                problem(*s, r, "org_code", u"нет организации с кодом «%1»"_s.arg(code));
            const qlonglong updated = owner.row >= 0 ? match.targets[size_t(owner.row)] : 0;
            if (updated != 0) {
                const QVariantList values = detailValues(*s, r, updated);
                QStringList key;
                for (const QVariant& v : values)
                    key << (v.isNull() ? u"\x01"_s : v.toString());
                if (!exists)
                    exists.emplace(db.prepare(u"SELECT COUNT(*) FROM %1 WHERE %2"_s.arg(
                        QString::fromLatin1(spec.table),
                        quotedList(columns, u"\"%1\" IS NOT DISTINCT FROM ?"_s, u" AND "_s))));
                exists->reset();
                for (qsizetype i = 0; i < values.size(); ++i)
                    exists->bind(int(i) + 1, values[i]);
                exists->step();
                const QString joined = key.join(u'\x02');
                owner.skip = exists->int64(0) > 0 || planned.contains(joined);
                planned.insert(joined);
            }
            if (!owner.skip)
                ++rows;
            owners.push_back(owner);
        }
        p.detailRows.insert(QString::fromLatin1(spec.name), rows);
    }
    p.problems = problems;
    return p;
}

// The sheets of a register workbook.
detail::ReadResult readWorkbook(const QString& path, rt::Progress* progress)
{
    detail::ReadResult result;
    auto opened = std::make_shared<rt::xlsx::Workbook>(rt::xlsx::Workbook::open(path, importLimits()));
    result.book = opened;
    const rt::xlsx::Workbook& book = *opened;
    QList<ImportProblem>& problems = result.problems;
    qint64 total = 0;
    for (int i = 0; i < book.sheetCount(); ++i)
        total += book.sheet(i).lastRow();
    qint64 done = 0;

    for (int i = 0; i < book.sheetCount(); ++i) {
        const rt::xlsx::Worksheet& sheet = book.sheet(i);
        const QString name = sheet.name();
        const SheetSpec* spec = nullptr;
        for (const SheetSpec& s : detail::sheetSpecs())
            if (name == QString::fromLatin1(s.name))
                spec = &s;
        if (!spec) {
            problems.append({name, 0, u"лист с таким названием не относится к реестру"_s});
            continue;
        }
        ParsedSheet parsed;
        parsed.spec = spec;
        parsed.cells = &sheet;
        parsed.present.assign(spec->columns.size(), false);
        std::vector<unsigned>& sheetColumn = parsed.cellColumn;
        sheetColumn.assign(spec->columns.size(), 0);
        // Titles may have gaps between them; a register's sheet has far fewer
        // columns than are looked at here.
        for (unsigned c = 1; c <= HeaderColumns; ++c) {
            const rt::xlsx::CellValue cell = sheet.cell(1, c);
            if (cell.type == rt::xlsx::CellType::Empty)
                continue;
            const QString title = cell.type == rt::xlsx::CellType::Text ? cell.text.trimmed() : QString();
            const int k = title.isEmpty() ? -1 : columnOf(*spec, title.toLatin1().constData());
            if (k < 0) {
                problems.append({name, 1, u"неизвестный столбец «%1»"_s.arg(title)});
            } else if (parsed.present[size_t(k)]) {
                problems.append({name, 1, u"столбец «%1» повторяется"_s.arg(title)});
            } else {
                parsed.present[size_t(k)] = true;
                sheetColumn[size_t(k)] = c;
            }
        }
        for (size_t k = 0; k < spec->columns.size(); ++k)
            if (spec->columns[k].required && !parsed.present[k])
                problems.append(
                    {name, 1, u"нет столбца %1"_s.arg(QString::fromLatin1(spec->columns[k].name))});

        std::vector<rt::xlsx::CellValue> cells(spec->columns.size());
        for (unsigned r = 2; r <= sheet.lastRow(); ++r) {
            bool any = false;
            for (size_t k = 0; k < spec->columns.size(); ++k) {
                cells[k] = parsed.present[k] ? sheet.cell(r, sheetColumn[k]) : rt::xlsx::CellValue();
                any = any || cells[k].type != rt::xlsx::CellType::Empty;
            }
            if (!any)
                continue;
            // Checked here; the values are made again from the cells
            // when the plan and the run need them.
            for (size_t k = 0; k < spec->columns.size(); ++k) {
                if (!parsed.present[k])
                    continue;
                detail::CellResult cell = detail::readValue(cells[k], spec->columns[k]);
                if (!cell.problem.isEmpty())
                    problems.append({name, int(r), cell.problem});
            }
            Row row;
            row.sheetRow = int(r);
            parsed.rows.push_back(std::move(row));
            rt::advance(progress, ++done, total);
        }
        result.sheets[name] = std::move(parsed);
    }
    if (!result.sheets.count(u"organisations"_s))
        problems.append({u"organisations"_s, 0, u"в книге нет листа организаций"_s});
    return result;
}

} // namespace

RegisterImport::RegisterImport(rt::Connection& db) : db_(db), state_(std::make_unique<State>()) {}

RegisterImport::~RegisterImport() = default;

ImportPlan RegisterImport::check(const QString& path, rt::Progress* progress)
{
    state_ = std::make_unique<State>();
    detail::ReadResult read =
        detail::isRecordSource(path) ? detail::readEacRecords(path, progress) : readWorkbook(path, progress);
    state_->sheets = std::move(read.sheets);
    state_->book = std::move(read.book);
    Matching match;
    ImportPlan p = plan(db_, *state_, RegisterView(db_), read.problems, match);
    state_->checked = true;
    state_->clean = p.problems.isEmpty();
    state_->planned = p;
    return p;
}

namespace {

bool sameCounts(const ImportPlan& a, const ImportPlan& b)
{
    return a.newOrganisations == b.newOrganisations && a.updatedOrganisations == b.updatedOrganisations &&
           a.newBranches == b.newBranches && a.newSupervisors == b.newSupervisors &&
           a.detailRows == b.detailRows;
}

// A row the import inserts, for the change log: every value it bound.
rt::RowWrite insertedRow(const QString& table, qlonglong id, const QStringList& columns,
                         const QVariantList& values)
{
    rt::RowWrite w;
    w.kind = rt::RowWrite::Kind::Insert;
    w.table = table;
    w.key = id;
    w.columns = columns;
    w.after = values;
    for (qsizetype i = 0; i < values.size(); ++i) {
        w.before << QVariant();
        if (!values[i].isNull())
            w.written << int(i);
    }
    return w;
}

} // namespace

ImportPlan RegisterImport::run(rt::Progress* progress)
{
    if (!state_->checked || !state_->clean)
        throw rt::Error(
            u"Файл не проверен или в нём есть строки, которые нельзя принять: данные не получены."_s);
    rt::Transaction tx(db_, rt::Transaction::Write);
    RegisterView reg(db_);
    Matching match;
    const ImportPlan again = plan(db_, *state_, reg, {}, match);
    if (!again.problems.isEmpty())
        throw rt::Error(u"Реестр изменился после проверки: %1. Данные не получены."_s.arg(
            problemText(again.problems.constFirst())));
    if (!sameCounts(again, state_->planned))
        throw rt::Error(u"Реестр изменился после проверки. Данные не получены: проверьте файл ещё раз."_s);
    std::optional<data::ChangeLog> log;
    if (data::hasChangeLog(db_))
        log.emplace(db_);
    ImportPlan did;
    // The rows inserted, table by table, as runs of consecutive ids: logged
    // at the end by one statement a run. On a file the write lock makes each
    // table's ids one run; on a server another user's rows stored meanwhile
    // take ids between ours, and a range over them would log those as ours.
    struct Inserted {
        std::vector<std::pair<qlonglong, qlonglong>> runs;
        QStringList columns;
    };
    std::map<QString, Inserted> inserted;
    const auto noteInsert = [&](const QString& table, qlonglong id) {
        Inserted& i = inserted[table];
        if (i.runs.empty() || id != i.runs.back().second + 1)
            i.runs.emplace_back(id, id);
        else
            i.runs.back().second = id;
        return &i;
    };

    qint64 total = 0, done = 0;
    for (const auto& [name, s] : state_->sheets)
        total += qint64(s.rows.size());

    // Branches: first levels, then the sub-branches under them.
    const auto ensureBranch = [&](const std::vector<qlonglong>& path, const QString& title) {
        const QString text = pathText(path);
        if (reg.branches.contains(text))
            return;
        const qlonglong parent = path.size() == 2 ? reg.branches.value(pathText({path[0]})) : 0;
        rt::Statement ins = db_.prepare(u"INSERT INTO branches (title, code, parent_id) VALUES (?, ?, ?)"_s);
        ins.bind(1, title).bind(2, path.back()).bind(3, parent).exec();
        const qlonglong id = db_.lastInsertRowId();
        reg.branches.insert(text, id);
        if (log)
            log->logWrite(insertedRow(u"branches"_s, id, {u"title"_s, u"code"_s, u"parent_id"_s},
                                      {title, path.back(), parent}));
        ++did.newBranches;
    };
    if (const ParsedSheet* branches = state_->sheet("branches")) {
        for (int level = 1; level <= 2; ++level)
            for (const Row& r : branches->rows) {
                const std::vector<qlonglong> path =
                    detail::branchPath(value(*branches, r, "code").toString());
                if (int(path.size()) == level)
                    ensureBranch(path, value(*branches, r, "title").toString());
                rt::advance(progress, level == 2 ? ++done : done, total);
            }
    }
    if (const ParsedSheet* visors = state_->sheet("supervisors")) {
        for (const Row& r : visors->rows) {
            const QString name = value(*visors, r, "name").toString();
            if (!reg.supervisors.contains(name)) {
                const QVariant position = value(*visors, r, "position");
                rt::Statement ins = db_.prepare(u"INSERT INTO supervisors (name, position) VALUES (?, ?)"_s);
                ins.bind(1, name).bind(2, position).exec();
                const qlonglong id = db_.lastInsertRowId();
                reg.supervisors.insert(name, id);
                if (log)
                    log->logWrite(
                        insertedRow(u"supervisors"_s, id, {u"name"_s, u"position"_s}, {name, position}));
                ++did.newSupervisors;
            }
            rt::advance(progress, ++done, total);
        }
    }

    // Organisations: as matched, the rest new; a new one whose code the
    // register had taken is numbered again in its sub-branch.
    std::vector<qlonglong> ids; // by row: the register's id now
    const ParsedSheet* orgs = state_->sheet("organisations");
    // The register's columns the sheet fills, the same for every row; a row
    // numbered again gains num when the sheet lacks it.
    enum class Fill { Value, Branch, Supervisor };
    struct Target {
        size_t column; // of the sheet's spec
        Fill fill;
    };
    std::vector<Target> targets;
    QStringList columns;
    for (size_t k = 0; k < orgs->spec->columns.size(); ++k) {
        const ColumnSpec& c = orgs->spec->columns[k];
        if (!orgs->present[k])
            continue;
        if (c.type == Type::BranchRef || c.type == Type::SubbranchRef) {
            columns << QString::fromLatin1(c.name);
            targets.push_back({k, Fill::Branch});
        } else if (c.type == Type::Supervisor) {
            columns << u"kurator_id"_s;
            targets.push_back({k, Fill::Supervisor});
        } else {
            columns << QString::fromLatin1(c.target);
            targets.push_back({k, Fill::Value});
        }
    }
    const int codeColumn = int(columns.indexOf(u"code"_s));
    const int subColumn = int(columns.indexOf(u"subbranch"_s));
    const int numColumn = int(columns.indexOf(u"num"_s));
    const int sheetCode = detail::columnOf(*orgs->spec, "code");
    // Real numbers are logged as the program writes them, row by row; the
    // code and the name go with them for the entry.
    QList<int> realColumns;
    for (int i = 0; i < columns.size(); ++i)
        if (orgs->spec->columns[targets[size_t(i)].column].type == Type::Real)
            realColumns << i;
    QHash<QString, QVariant> branchIds; // a cell's text -> the branch's id
    const auto branchId = [&](const QVariant& v) {
        const QString text = v.toString();
        if (text.isEmpty())
            return QVariant();
        auto it = branchIds.constFind(text);
        if (it == branchIds.cend())
            it = branchIds.insert(text, reg.branches.value(pathText(detail::branchPath(text))));
        return *it;
    };
    QStringList withNum = columns;
    withNum << u"num"_s;
    const auto insertSql = [&](const QStringList& c) {
        return u"INSERT INTO organisations ("_s + quotedList(c, u"\"%1\""_s, u", "_s) + u") VALUES ("_s +
               marks(c) + u')';
    };
    std::optional<rt::Statement> insertRow, insertNumbered, updateRow, maxNum;
    bool numbered = false; // a row gained num
    QVariantList values;
    std::vector<QVariant> made; // a workbook row's values
    for (size_t row = 0; row < orgs->rows.size(); ++row) {
        const std::vector<QVariant>& rowValues = orgs->values(orgs->rows[row], made);
        values.resize(columns.size());
        for (size_t i = 0; i < targets.size(); ++i) {
            const QVariant& v = rowValues[targets[i].column];
            switch (targets[i].fill) {
            case Fill::Value:
                values[qsizetype(i)] = v;
                break;
            case Fill::Branch:
                values[qsizetype(i)] = branchId(v);
                break;
            case Fill::Supervisor:
                values[qsizetype(i)] =
                    v.toString().isEmpty() ? QVariant() : QVariant(reg.supervisors.value(v.toString()));
                break;
            }
        }
        const QString code = sheetCode < 0 ? QString() : rowValues[size_t(sheetCode)].toString();
        qlonglong target = match.targets[row];
        bool gainsNum = false;
        if (target == 0 && !code.isEmpty() && reg.organisations.contains(code) && subColumn >= 0 &&
            !values[subColumn].isNull()) {
            if (!maxNum)
                maxNum.emplace(db_.prepare(u"SELECT MAX(num) FROM organisations WHERE subbranch = ?"_s));
            maxNum->reset();
            maxNum->bind(1, values[subColumn]);
            maxNum->step();
            const qlonglong num = maxNum->columnClass(0) == rt::StorageClass::Null ? 1 : maxNum->int64(0) + 1;
            maxNum->reset();
            const QString renumbered = code.section(u'-', 0, 0) + u'-' + QString::number(num);
            gainsNum = numColumn < 0;
            if (gainsNum)
                values << num;
            else
                values[numColumn] = num;
            values[codeColumn] = renumbered;
        }
        if (target != 0) {
            std::optional<data::ChangeLog::Snapshot> before;
            if (log)
                before = log->snapshot(u"organisations"_s, target);
            if (!updateRow)
                updateRow.emplace(db_.prepare(u"UPDATE organisations SET "_s +
                                              quotedList(columns, u"\"%1\" = ?"_s, u", "_s) +
                                              u" WHERE id = ?"_s));
            rt::Statement& up = *updateRow;
            up.reset();
            for (qsizetype i = 0; i < values.size(); ++i)
                up.bind(int(i) + 1, values[i]);
            up.bind(int(values.size()) + 1, target).exec();
            if (log)
                log->logSince(*before);
            ++did.updatedOrganisations;
        } else {
            std::optional<rt::Statement>& prepared = gainsNum ? insertNumbered : insertRow;
            if (!prepared)
                prepared.emplace(db_.prepare(insertSql(gainsNum ? withNum : columns)));
            rt::Statement& ins = *prepared;
            ins.reset();
            for (qsizetype i = 0; i < values.size(); ++i)
                ins.bind(int(i) + 1, values[i]);
            ins.exec();
            target = db_.lastInsertRowId();
            if (log) {
                rt::RowWrite w;
                w.kind = rt::RowWrite::Kind::Insert;
                w.table = u"organisations"_s;
                w.key = target;
                for (int i : std::as_const(realColumns))
                    if (!values[i].isNull()) {
                        w.written << int(w.columns.size());
                        w.columns << columns[i];
                        w.before << QVariant();
                        w.after << values[i];
                    }
                if (!w.written.isEmpty()) {
                    for (const int i : {codeColumn, int(columns.indexOf(u"shortname"_s))})
                        if (i >= 0) {
                            w.columns << columns[i];
                            w.before << QVariant();
                            w.after << values[i];
                        }
                    log->logWrite(w);
                }
                noteInsert(u"organisations"_s, target);
                numbered = numbered || gainsNum;
            }
            ++did.newOrganisations;
        }
        ids.push_back(target);
        rt::advance(progress, ++done, total);
    }
    if (const auto it = inserted.find(u"organisations"_s); it != inserted.end()) {
        for (int i = 0; i < columns.size(); ++i)
            if (!realColumns.contains(i))
                it->second.columns << columns[i];
        if (numbered)
            it->second.columns << u"num"_s;
    }

    // Detail rows, to whom the plan gave them.
    for (const SheetSpec& spec : detail::sheetSpecs()) {
        const ParsedSheet* s = state_->sheet(spec.name);
        if (!s || detail::columnOf(spec, "org_code") < 0)
            continue;
        const QStringList detail = detailColumns(*s);
        const QString table = QString::fromLatin1(spec.table);
        rt::Statement ins = db_.prepare(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
            table, quotedList(detail, u"\"%1\""_s, u", "_s), marks(detail)));
        const std::vector<Matching::Owner>& owners = match.owners.at(QString::fromLatin1(spec.name));
        int rows = 0;
        for (size_t i = 0; i < s->rows.size(); ++i) {
            const Matching::Owner& owner = owners[i];
            if (!owner.skip) {
                const qlonglong org = owner.row >= 0 ? ids[size_t(owner.row)] : owner.id;
                const QVariantList values = detailValues(*s, s->rows[i], org);
                ins.reset();
                for (qsizetype v = 0; v < values.size(); ++v)
                    ins.bind(int(v) + 1, values[v]);
                ins.exec();
                if (log)
                    noteInsert(table, db_.lastInsertRowId())->columns = detail;
                ++rows;
            }
            rt::advance(progress, ++done, total);
        }
        did.detailRows.insert(QString::fromLatin1(spec.name), rows);
    }
    if (log)
        for (const auto& [table, rows] : inserted)
            for (const auto& [from, to] : rows.runs)
                log->logInserted(table, rows.columns, from, to);
    // The names written, kept unfolded by the register's triggers, folded.
    if (data::hasNameFolds(db_))
        data::foldKeptNames(db_);
    tx.commit();
    state_->checked = false;
    return did;
}

} // namespace exchange
