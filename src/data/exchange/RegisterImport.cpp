#include "data/exchange/RegisterImport.h"

#include "data/NameFolds.h"
#include "data/NameRules.h"
#include "data/exchange/ImportSheets.h"
#include "runtime/core/Error.h"
#include "runtime/core/Progress.h"
#include "runtime/sqlite/Sqlite.h"
#include "runtime/xlsx/Workbook.h"

#include <QHash>
#include <QSet>

#include <map>

using namespace Qt::Literals::StringLiterals;

namespace exchange {

using detail::ColumnSpec;
using detail::SheetSpec;
using detail::Type;

namespace {

// A workbook for import is read under tighter caps than a template: a sheet
// of a few hundred thousand organisations fits, a 100 MB sheet does not.
rt::xlsx::LoadLimits importLimits()
{
    rt::xlsx::LoadLimits limits;
    limits.maxFileBytes = 48ull << 20;
    limits.maxPartBytes = 80ull << 20;
    limits.maxTotalBytes = 160ull << 20;
    return limits;
}

// How far along the first row column titles are looked for.
constexpr unsigned HeaderColumns = 256;

struct Row {
    int sheetRow = 0;
    std::vector<QVariant> values; // one a column of the sheet's spec; null when absent or empty
};

struct ParsedSheet {
    const SheetSpec* spec = nullptr;
    std::vector<bool> present; // which of the spec's columns the sheet has
    std::vector<Row> rows;
};

int columnOf(const SheetSpec& spec, const char* name)
{
    for (size_t i = 0; i < spec.columns.size(); ++i)
        if (QByteArrayView(spec.columns[i].name) == name)
            return int(i);
    return -1;
}

// A row's value in a column of its sheet; null where the sheet lacks it.
QVariant value(const ParsedSheet& s, const Row& r, const char* column)
{
    const int c = columnOf(*s.spec, column);
    return c < 0 ? QVariant() : r.values[size_t(c)];
}

QString pathText(const std::vector<qlonglong>& path)
{
    QStringList parts;
    for (qlonglong c : path)
        parts << codes::branchCodeText(c);
    return parts.join(u'.');
}

} // namespace

QString problemText(const ImportProblem& p)
{
    if (p.row <= 0)
        return u"лист %1: %2"_s.arg(p.sheet, p.reason);
    return u"лист %1, строка %2: %3"_s.arg(p.sheet).arg(p.row).arg(p.reason);
}

struct RegisterImport::State {
    std::map<QString, ParsedSheet> sheets; // by sheet name
    bool checked = false;
    bool clean = false;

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

// The plan over a parsed workbook and the register as it is now: the counts
// and every reference that leads nowhere.
ImportPlan plan(const RegisterImport::State& state, const RegisterView& reg, QList<ImportProblem> problems)
{
    ImportPlan p;
    const auto problem = [&](const char* sheet, int row, const QString& reason) {
        problems.append({QString::fromLatin1(sheet), row, reason});
    };
    QSet<QString> sheetBranches;
    QSet<QString> sheetSupervisors;
    if (const ParsedSheet* branches = state.sheet("branches")) {
        for (const Row& r : branches->rows) {
            const QString code = value(*branches, r, "code").toString();
            const std::vector<qlonglong> path = detail::branchPath(code);
            if (path.empty())
                problem("branches", r.sheetRow, u"код отрасли «%1» не похож на «01» или «01.02»"_s.arg(code));
            else
                sheetBranches.insert(pathText(path));
        }
        for (const Row& r : branches->rows) {
            const std::vector<qlonglong> path = detail::branchPath(value(*branches, r, "code").toString());
            if (path.size() == 2 && !sheetBranches.contains(pathText({path[0]})) &&
                !reg.branches.contains(pathText({path[0]})))
                problem("branches", r.sheetRow,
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

    QSet<QString> workbookCodes;
    if (const ParsedSheet* orgs = state.sheet("organisations")) {
        QSet<QString> takenNow;
        for (const Row& r : orgs->rows) {
            const QString branch = value(*orgs, r, "branch").toString().trimmed();
            const QString sub = value(*orgs, r, "subbranch").toString().trimmed();
            const std::vector<qlonglong> bp = detail::branchPath(branch);
            const std::vector<qlonglong> sp = detail::branchPath(sub);
            const bool branchOk = branch.isEmpty() || (bp.size() == 1 && branchKnown(pathText(bp)));
            const bool subOk = sub.isEmpty() || (sp.size() == 2 && branchKnown(pathText(sp)));
            if (!branchOk)
                problem("organisations", r.sheetRow, u"неизвестная отрасль «%1»"_s.arg(branch));
            if (!subOk)
                problem("organisations", r.sheetRow, u"неизвестная подотрасль «%1»"_s.arg(sub));
            if (branchOk && subOk && !sub.isEmpty() && !branch.isEmpty() && sp[0] != bp[0])
                problem("organisations", r.sheetRow,
                        u"подотрасль %1 не относится к отрасли %2"_s.arg(pathText(sp), pathText(bp)));
            const QString visor = value(*orgs, r, "kurator").toString();
            if (!visor.isEmpty() && !reg.supervisors.contains(visor) && !sheetSupervisors.contains(visor))
                problem("organisations", r.sheetRow, u"неизвестный куратор «%1»"_s.arg(visor));

            const QString code = value(*orgs, r, "code").toString();
            const QString key = data::nameKey(value(*orgs, r, "shortname").toString());
            bool same = false;
            for (const auto& [id, storedKey] : reg.organisations.value(code))
                same = same || (storedKey == key && !takenNow.contains(code + u'\n' + QString::number(id)));
            if (!code.isEmpty() && same) {
                ++p.updatedOrganisations;
                for (const auto& [id, storedKey] : reg.organisations.value(code))
                    if (storedKey == key) {
                        takenNow.insert(code + u'\n' + QString::number(id));
                        break;
                    }
            } else {
                ++p.newOrganisations;
            }
            if (!code.isEmpty())
                workbookCodes.insert(code);
        }
    }
    for (const SheetSpec& spec : detail::sheetSpecs()) {
        const ParsedSheet* s = state.sheet(spec.name);
        if (!s || columnOf(spec, "org_code") < 0)
            continue;
        int rows = 0;
        for (const Row& r : s->rows) {
            const QString code = value(*s, r, "org_code").toString();
            if (!workbookCodes.contains(code) && !reg.organisations.contains(code))
                problem(spec.name, r.sheetRow, u"нет организации с кодом «%1»"_s.arg(code));
            ++rows;
        }
        p.detailRows.insert(QString::fromLatin1(spec.name), rows);
    }
    p.problems = problems;
    return p;
}

} // namespace

RegisterImport::RegisterImport(rt::Connection& db) : db_(db), state_(std::make_unique<State>()) {}

RegisterImport::~RegisterImport() = default;

ImportPlan RegisterImport::check(const QString& path, rt::Progress* progress)
{
    state_ = std::make_unique<State>();
    rt::xlsx::Workbook book = rt::xlsx::Workbook::open(path, importLimits());
    QList<ImportProblem> problems;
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
        parsed.present.assign(spec->columns.size(), false);
        std::vector<int> sheetColumn(spec->columns.size(), 0);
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
                sheetColumn[size_t(k)] = int(c);
            }
        }
        for (size_t k = 0; k < spec->columns.size(); ++k)
            if (spec->columns[k].required && !parsed.present[k])
                problems.append(
                    {name, 1, u"нет столбца %1"_s.arg(QString::fromLatin1(spec->columns[k].name))});

        for (unsigned r = 2; r <= sheet.lastRow(); ++r) {
            Row row;
            row.sheetRow = int(r);
            row.values.resize(spec->columns.size());
            bool any = false;
            for (size_t k = 0; k < spec->columns.size(); ++k)
                any = any || (parsed.present[k] &&
                              sheet.cell(r, unsigned(sheetColumn[k])).type != rt::xlsx::CellType::Empty);
            if (!any)
                continue;
            for (size_t k = 0; k < spec->columns.size(); ++k) {
                if (!parsed.present[k])
                    continue;
                detail::CellResult cell =
                    detail::readCell(sheet, r, unsigned(sheetColumn[k]), spec->columns[k]);
                if (!cell.problem.isEmpty())
                    problems.append({name, int(r), cell.problem});
                row.values[k] = std::move(cell.value);
            }
            parsed.rows.push_back(std::move(row));
            rt::advance(progress, ++done, total);
        }
        state_->sheets[name] = std::move(parsed);
    }
    if (!state_->sheet("organisations"))
        problems.append({u"organisations"_s, 0, u"в книге нет листа организаций"_s});

    ImportPlan p = plan(*state_, RegisterView(db_), problems);
    state_->checked = true;
    state_->clean = p.problems.isEmpty();
    return p;
}

void RegisterImport::run(rt::Progress* progress)
{
    if (!state_->checked || !state_->clean)
        throw rt::Error(
            u"Книга не проверена или в ней есть строки, которые нельзя принять: данные не получены."_s);
    rt::Transaction tx(db_, rt::Transaction::Write);
    RegisterView reg(db_);
    const ImportPlan again = plan(*state_, reg, {});
    if (!again.problems.isEmpty())
        throw rt::Error(u"Реестр изменился после проверки: %1. Данные не получены."_s.arg(
            problemText(again.problems.constFirst())));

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
        reg.branches.insert(text, db_.lastInsertRowId());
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
                rt::Statement ins = db_.prepare(u"INSERT INTO supervisors (name, position) VALUES (?, ?)"_s);
                ins.bind(1, name).bind(2, value(*visors, r, "position")).exec();
                reg.supervisors.insert(name, db_.lastInsertRowId());
            }
            rt::advance(progress, ++done, total);
        }
    }

    // Organisations: the same code and name as one the register had updates
    // it, anything else is new; a new one whose code the register had taken
    // is numbered again in its sub-branch. Rows of the workbook sharing a code
    // stay apart, as they were in the register they came from.
    QHash<QString, qlonglong> byCode; // the workbook's code -> the register's id
    QSet<qlonglong> updated;
    QSet<qlonglong> renamed; // organisations whose current or former names were written
    const ParsedSheet* orgs = state_->sheet("organisations");
    for (const Row& r : orgs->rows) {
        QStringList columns;
        QVariantList values;
        for (size_t k = 0; k < orgs->spec->columns.size(); ++k) {
            const ColumnSpec& c = orgs->spec->columns[k];
            if (!orgs->present[k])
                continue;
            const QVariant v = r.values[k];
            if (c.type == Type::BranchRef || c.type == Type::SubbranchRef) {
                columns << QString::fromLatin1(c.name);
                values << (v.toString().isEmpty()
                               ? QVariant()
                               : QVariant(reg.branches.value(pathText(detail::branchPath(v.toString())))));
            } else if (c.type == Type::Supervisor) {
                columns << u"kurator_id"_s;
                values << (v.toString().isEmpty() ? QVariant()
                                                  : QVariant(reg.supervisors.value(v.toString())));
            } else {
                columns << QString::fromLatin1(c.target);
                values << v;
            }
        }
        QString code = value(*orgs, r, "code").toString();
        const QString key = data::nameKey(value(*orgs, r, "shortname").toString());
        qlonglong target = 0;
        for (const auto& [id, storedKey] : reg.organisations.value(code))
            if (!code.isEmpty() && storedKey == key && !updated.contains(id)) {
                target = id;
                break;
            }
        if (target == 0 && !code.isEmpty() && reg.organisations.contains(code)) {
            const int sub = int(columns.indexOf(u"subbranch"_s));
            if (sub >= 0 && !values[sub].isNull()) {
                rt::Statement max = db_.prepare(u"SELECT MAX(num) FROM organisations WHERE subbranch = ?"_s);
                max.bind(1, values[sub]);
                max.step();
                const qlonglong num = max.columnClass(0) == rt::StorageClass::Null ? 1 : max.int64(0) + 1;
                const QString prefix = code.section(u'-', 0, 0);
                const QString renumbered = prefix + u'-' + QString::number(num);
                const int numColumn = int(columns.indexOf(u"num"_s));
                if (numColumn >= 0)
                    values[numColumn] = num;
                else
                    columns << u"num"_s, values << num;
                values[columns.indexOf(u"code"_s)] = renumbered;
                code = renumbered;
            }
        }
        const QString originalCode = value(*orgs, r, "code").toString();
        if (target != 0) {
            QStringList sets;
            for (const QString& c : std::as_const(columns))
                sets << u"\"%1\" = ?"_s.arg(c);
            rt::Statement up =
                db_.prepare(u"UPDATE organisations SET "_s + sets.join(u", "_s) + u" WHERE id = ?"_s);
            for (qsizetype i = 0; i < values.size(); ++i)
                up.bind(int(i) + 1, values[i]);
            up.bind(int(values.size()) + 1, target).exec();
            updated.insert(target);
        } else {
            QStringList quoted, marks;
            for (const QString& c : std::as_const(columns))
                quoted << u"\"%1\""_s.arg(c), marks << u"?"_s;
            rt::Statement ins = db_.prepare(u"INSERT INTO organisations ("_s + quoted.join(u", "_s) +
                                            u") VALUES ("_s + marks.join(u", "_s) + u')');
            for (qsizetype i = 0; i < values.size(); ++i)
                ins.bind(int(i) + 1, values[i]);
            ins.exec();
            target = db_.lastInsertRowId();
        }
        renamed.insert(target);
        if (!originalCode.isEmpty() && !byCode.contains(originalCode))
            byCode.insert(originalCode, target);
        rt::advance(progress, ++done, total);
    }

    // Detail rows: by their organisation's code, the workbook's first; a row
    // the organisation already has is not added twice.
    for (const SheetSpec& spec : detail::sheetSpecs()) {
        const ParsedSheet* s = state_->sheet(spec.name);
        if (!s || columnOf(spec, "org_code") < 0)
            continue;
        QStringList columns{u"org_id"_s};
        for (size_t k = 0; k < spec.columns.size(); ++k)
            if (s->present[k] && spec.columns[k].target)
                columns << QString::fromLatin1(spec.columns[k].target);
        QStringList quoted, marks, same;
        for (const QString& c : std::as_const(columns)) {
            quoted << u"\"%1\""_s.arg(c);
            marks << u"?"_s;
            same << u"\"%1\" IS NOT DISTINCT FROM ?"_s.arg(c);
        }
        const QString table = QString::fromLatin1(spec.table);
        rt::Statement ins = db_.prepare(
            u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table, quoted.join(u", "_s), marks.join(u", "_s)));
        rt::Statement exists =
            db_.prepare(u"SELECT COUNT(*) FROM %1 WHERE %2"_s.arg(table, same.join(u" AND "_s)));
        for (const Row& r : s->rows) {
            const QString code = value(*s, r, "org_code").toString();
            const qlonglong org =
                byCode.contains(code) ? byCode.value(code) : reg.organisations.value(code).constFirst().first;
            QVariantList values{org};
            for (size_t k = 0; k < spec.columns.size(); ++k)
                if (s->present[k] && spec.columns[k].target)
                    values << r.values[k];
            if (updated.contains(org)) {
                exists.reset();
                for (qsizetype i = 0; i < values.size(); ++i)
                    exists.bind(int(i) + 1, values[i]);
                exists.step();
                if (exists.int64(0) > 0) {
                    rt::advance(progress, ++done, total);
                    continue;
                }
            }
            ins.reset();
            for (qsizetype i = 0; i < values.size(); ++i)
                ins.bind(int(i) + 1, values[i]);
            ins.exec();
            if (table == u"names")
                renamed.insert(org);
            rt::advance(progress, ++done, total);
        }
    }
    // The folded names of the organisations written, or of all of them
    // when that is most of the work.
    if (data::hasNameFolds(db_)) {
        if (renamed.size() > 1000)
            data::rebuildNameFolds(db_);
        else
            for (const qlonglong org : std::as_const(renamed))
                data::refreshNameFolds(db_, org);
    }
    tx.commit();
    state_->checked = false;
}

} // namespace exchange
