// The register workbook's references: libxlsxwriter writing the export's
// cells, and a bare insert loop taking a workbook's rows into a register.
#include "References.h"

#include "data/ChangeLog.h"
#include "data/CodeLists.h"
#include "data/exchange/ImportSheets.h"
#include "data/exchange/RegisterWorkbook.h"
#include "runtime/sqlite/Sqlite.h"
#include "runtime/xlsx/Workbook.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace bench {

namespace {

// "01" for a first-level branch, "01.02" below it, by id.
QHash<qlonglong, std::string> branchCodes(rt::Connection& db)
{
    QHash<qlonglong, std::pair<qlonglong, qlonglong>> rows;
    rt::Statement st(db, u"SELECT id, code, parent_id FROM branches"_s);
    sqlite3_stmt* h = st.handle();
    while (sqlite3_step(h) == SQLITE_ROW)
        rows.insert(sqlite3_column_int64(h, 0), {sqlite3_column_int64(h, 1), sqlite3_column_int64(h, 2)});
    QHash<qlonglong, std::string> codes;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        char text[48];
        if (it->second != 0)
            std::snprintf(text, sizeof text, "%02lld.%02lld", rows.value(it->second).first, it->first);
        else
            std::snprintf(text, sizeof text, "%02lld", it->first);
        codes.insert(it.key(), text);
    }
    return codes;
}

// yyyy-mm-dd at the start of a text, as a date the workbook can hold.
bool parseDate(const unsigned char* p, int n, lxw_datetime& d)
{
    if (n < 10 || p[4] != '-' || p[7] != '-')
        return false;
    int y = 0, m = 0, day = 0;
    if (std::sscanf(reinterpret_cast<const char*>(p), "%4d-%2d-%2d", &y, &m, &day) != 3)
        return false;
    if (!QDate::isValid(y, m, day) || QDate(y, m, day) < QDate(1900, 3, 1))
        return false;
    d = {y, m, day, 0, 0, 0};
    return true;
}

} // namespace

bool writeRegisterLibxlsxwriter(rt::Connection& db, const QString& path, bool constantMemory)
{
    const QHash<qlonglong, std::string> codes = branchCodes(db);
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(path.toUtf8().constData(), &options);
    if (!wb)
        return false;
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd\\.mm\\.yyyy");
    for (const exchange::RegisterSheetQuery& q : exchange::registerSheetQueries()) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, q.name.toUtf8().constData());
        const int n = int(q.columns.size());
        worksheet_set_column(ws, 0, lxw_col_t(n - 1), 14, nullptr);
        worksheet_set_row(ws, 0, LXW_DEF_ROW_HEIGHT, bold);
        std::vector<char> kind(size_t(n), 0);
        for (int c : q.dateColumns)
            kind[size_t(c)] = 'd';
        for (int c : q.branchColumns)
            kind[size_t(c)] = 'b';
        for (int c = 0; c < n; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), q.columns[c].toUtf8().constData(), bold);
        rt::Statement st(db, q.select);
        sqlite3_stmt* h = st.handle();
        lxw_row_t r = 0;
        while (sqlite3_step(h) == SQLITE_ROW) {
            ++r;
            for (int c = 0; c < n; ++c) {
                const auto col = lxw_col_t(c);
                switch (sqlite3_column_type(h, c)) {
                case SQLITE_INTEGER:
                    if (kind[size_t(c)] == 'b') {
                        const auto it = codes.constFind(sqlite3_column_int64(h, c));
                        if (it != codes.cend())
                            worksheet_write_string(ws, r, col, it->c_str(), nullptr);
                    } else {
                        worksheet_write_number(ws, r, col, double(sqlite3_column_int64(h, c)), nullptr);
                    }
                    break;
                case SQLITE_FLOAT:
                    worksheet_write_number(ws, r, col, sqlite3_column_double(h, c), nullptr);
                    break;
                case SQLITE_TEXT: {
                    const unsigned char* p = sqlite3_column_text(h, c);
                    lxw_datetime d;
                    if (kind[size_t(c)] == 'd' && parseDate(p, sqlite3_column_bytes(h, c), d))
                        worksheet_write_datetime(ws, r, col, &d, date);
                    else
                        worksheet_write_string(ws, r, col, reinterpret_cast<const char*>(p), nullptr);
                    break;
                }
                default:
                    break;
                }
            }
        }
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

namespace {

using exchange::detail::Type;

// A cell bound as the register stores its column: numbers of whole-number
// columns as integers, dates as yyyy-mm-dd, texts as they are.
void bindCell(sqlite3_stmt* h, int index, const rt::xlsx::CellValue& cell, Type type)
{
    if (cell.type == rt::xlsx::CellType::Empty) {
        sqlite3_bind_null(h, index);
        return;
    }
    if (cell.type == rt::xlsx::CellType::Text) {
        sqlite3_bind_text16(h, index, cell.text.utf16(), int(cell.text.size() * 2), SQLITE_TRANSIENT);
        return;
    }
    const double v = cell.number;
    switch (type) {
    case Type::Date: {
        const QDate d = QDate(1899, 12, 30).addDays(qint64(v));
        char text[48];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year(), d.month(), d.day());
        sqlite3_bind_text(h, index, text, 10, SQLITE_TRANSIENT);
        return;
    }
    case Type::Real:
        sqlite3_bind_double(h, index, v);
        return;
    default:
        if (v == std::floor(v))
            sqlite3_bind_int64(h, index, sqlite3_int64(v));
        else
            sqlite3_bind_double(h, index, v);
    }
}

const rt::xlsx::Worksheet* sheetNamed(const rt::xlsx::Workbook& book, const char* name)
{
    for (int i = 0; i < book.sheetCount(); ++i)
        if (book.sheet(i).name() == QLatin1StringView(name))
            return &book.sheet(i);
    return nullptr;
}

// The register's column a sheet's column fills.
const char* targetOf(const exchange::detail::ColumnSpec& spec)
{
    switch (spec.type) {
    case Type::BranchRef:
        return "branch";
    case Type::SubbranchRef:
        return "subbranch";
    case Type::Supervisor:
        return "kurator_id";
    case Type::OrgCode:
        return "org_id";
    default:
        return spec.target;
    }
}

// Binds the id a cell names; returns it, 0 for none.
qlonglong bindId(sqlite3_stmt* h, int index, const QHash<QString, qlonglong>& ids,
                 const rt::xlsx::CellValue& cell)
{
    if (cell.type != rt::xlsx::CellType::Text) {
        sqlite3_bind_null(h, index);
        return 0;
    }
    const qlonglong id = ids.value(cell.text);
    sqlite3_bind_int64(h, index, id);
    return id;
}

// The text the change log keeps of a bound cell, as the engine gives it back
// (CAST AS TEXT) and the program writes a real: empty for no entry.
std::string loggedText(const rt::xlsx::CellValue& cell, Type type)
{
    if (cell.type == rt::xlsx::CellType::Empty)
        return {};
    if (cell.type == rt::xlsx::CellType::Text)
        return cell.text.toStdString();
    char text[48];
    const double v = cell.number;
    if (type == Type::Date) {
        const QDate d = QDate(1899, 12, 30).addDays(qint64(v));
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    } else if (type != Type::Real && v == std::floor(v)) {
        std::snprintf(text, sizeof text, "%lld", (long long)v);
    } else {
        std::snprintf(text, sizeof text, "%.15g", v);
    }
    return text;
}

// The change log's entries of the rows a bare loop inserts, one prepared
// INSERT an entry, written right after each row.
class BareLog {
public:
    explicit BareLog(rt::Connection& db)
        : st_(db, u"INSERT INTO change_log (changed_at, user_name, db_role, org_id, org_code, org_name, "
                  u"table_name, row_id, kind, field, label, old_value, new_value) "
                  u"VALUES (?, ?, NULL, ?, ?, ?, ?, ?, 1, ?, ?, NULL, ?)"_s),
          when_(QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s).toStdString()),
          user_(data::ChangeLog::loginName().toStdString())
    {
    }
    // The table's fields, their labels looked up once.
    void table(const char* table, const std::vector<const char*>& fields)
    {
        table_ = table;
        fields_.clear();
        labels_.clear();
        for (const char* f : fields) {
            fields_.push_back(f);
            labels_.push_back(
                data::fieldLabel(QString::fromLatin1(table), QString::fromLatin1(f)).toStdString());
        }
    }
    // One entry for each non-empty value, by field.
    void row(qlonglong rowId, qlonglong orgId, const std::string& code, const std::string& name,
             const std::vector<std::string>& values)
    {
        sqlite3_stmt* h = st_.handle();
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i].empty() || !fields_[i])
                continue;
            sqlite3_bind_text(h, 1, when_.data(), int(when_.size()), SQLITE_STATIC);
            sqlite3_bind_text(h, 2, user_.data(), int(user_.size()), SQLITE_STATIC);
            if (orgId != 0)
                sqlite3_bind_int64(h, 3, orgId);
            else
                sqlite3_bind_null(h, 3);
            bindText(h, 4, code);
            bindText(h, 5, name);
            sqlite3_bind_text(h, 6, table_, -1, SQLITE_STATIC);
            sqlite3_bind_int64(h, 7, rowId);
            sqlite3_bind_text(h, 8, fields_[i], -1, SQLITE_STATIC);
            sqlite3_bind_text(h, 9, labels_[i].data(), int(labels_[i].size()), SQLITE_STATIC);
            sqlite3_bind_text(h, 10, values[i].data(), int(values[i].size()), SQLITE_STATIC);
            sqlite3_step(h);
            sqlite3_reset(h);
        }
    }

private:
    static void bindText(sqlite3_stmt* h, int index, const std::string& text)
    {
        if (text.empty())
            sqlite3_bind_null(h, index);
        else
            sqlite3_bind_text(h, index, text.data(), int(text.size()), SQLITE_STATIC);
    }

    rt::Statement st_;
    std::string when_, user_;
    const char* table_ = nullptr;
    std::vector<const char*> fields_; // null: no entry (the link to the organisation)
    std::vector<std::string> labels_;
};

} // namespace

long long insertWorkbookBare(const QString& workbook, rt::Connection& db, bool logged)
{
    // Under the import's caps.
    rt::xlsx::LoadLimits limits;
    limits.maxFileBytes = 128ull << 20;
    limits.maxPartBytes = 256ull << 20;
    limits.maxTotalBytes = 512ull << 20;
    const rt::xlsx::Workbook book = rt::xlsx::Workbook::open(workbook, limits);
    QHash<QString, qlonglong> branches, supervisors, organisations;
    QHash<qlonglong, std::pair<std::string, std::string>> named; // organisation id -> code, name
    long long rows = 0;
    rt::Transaction tx(db, rt::Transaction::Write);
    std::optional<BareLog> log;
    if (logged)
        log.emplace(db);

    // Branches first, those the register lacks: "01" before its "01.02"
    // (the sheet is in id order).
    {
        const QHash<qlonglong, std::string> stored = branchCodes(db);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            branches.insert(QString::fromStdString(it.value()), it.key());
    }
    if (const rt::xlsx::Worksheet* s = sheetNamed(book, "branches")) {
        rt::Statement ins(db, u"INSERT INTO branches (title, code, parent_id) VALUES (?, ?, ?)"_s);
        sqlite3_stmt* h = ins.handle();
        if (log)
            log->table("branches", {"title", "code", "parent_id"});
        for (unsigned r = 2; r <= s->lastRow(); ++r) {
            const QString code = s->cell(r, 1).text;
            if (branches.contains(code))
                continue;
            const qsizetype dot = code.indexOf(u'.');
            const rt::xlsx::CellValue title = s->cell(r, 2);
            const qlonglong number = code.mid(dot + 1).toLongLong();
            const qlonglong parent = dot < 0 ? 0 : branches.value(code.left(dot));
            bindCell(h, 1, title, Type::Text);
            sqlite3_bind_int64(h, 2, number);
            sqlite3_bind_int64(h, 3, parent);
            sqlite3_step(h);
            sqlite3_reset(h);
            const qlonglong id = sqlite3_last_insert_rowid(db.handle());
            branches.insert(code, id);
            if (log)
                log->row(id, 0, {}, {},
                         {loggedText(title, Type::Text), std::to_string(number), std::to_string(parent)});
            ++rows;
        }
    }
    if (const rt::xlsx::Worksheet* s = sheetNamed(book, "supervisors")) {
        rt::Statement ins(db, u"INSERT INTO supervisors (name, position) VALUES (?, ?)"_s);
        sqlite3_stmt* h = ins.handle();
        if (log)
            log->table("supervisors", {"name", "position"});
        for (unsigned r = 2; r <= s->lastRow(); ++r) {
            const rt::xlsx::CellValue name = s->cell(r, 1);
            const rt::xlsx::CellValue position = s->cell(r, 2);
            bindCell(h, 1, name, Type::Text);
            bindCell(h, 2, position, Type::Text);
            sqlite3_step(h);
            sqlite3_reset(h);
            const qlonglong id = sqlite3_last_insert_rowid(db.handle());
            supervisors.insert(name.text, id);
            if (log)
                log->row(id, 0, {}, {}, {loggedText(name, Type::Text), loggedText(position, Type::Text)});
            ++rows;
        }
    }
    std::vector<std::string> values;
    for (const exchange::detail::SheetSpec& spec : exchange::detail::sheetSpecs()) {
        const QLatin1StringView table(spec.table);
        if (table == u"branches" || table == u"supervisors")
            continue;
        const rt::xlsx::Worksheet* s = sheetNamed(book, spec.name);
        if (!s)
            continue;
        // The workbook's columns are the spec's, in its order.
        QStringList columns, marks;
        std::vector<const char*> fields;
        for (const auto& c : spec.columns) {
            columns << u'"' + QString::fromLatin1(targetOf(c)) + u'"';
            marks << u"?"_s;
            fields.push_back(c.type == Type::OrgCode ? nullptr : targetOf(c));
        }
        rt::Statement ins(
            db, u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table, columns.join(u", "_s), marks.join(u", "_s)));
        sqlite3_stmt* h = ins.handle();
        const bool isOrganisations = table == u"organisations";
        size_t nameColumn = 0;
        for (size_t k = 0; k < spec.columns.size(); ++k)
            if (std::string_view(spec.columns[k].name) == "shortname")
                nameColumn = k;
        if (log)
            log->table(spec.table, fields);
        values.resize(spec.columns.size());
        for (unsigned r = 2; r <= s->lastRow(); ++r) {
            qlonglong org = 0;
            for (size_t k = 0; k < spec.columns.size(); ++k) {
                const int index = int(k) + 1;
                const rt::xlsx::CellValue cell = s->cell(r, unsigned(k) + 1);
                qlonglong id = 0;
                switch (spec.columns[k].type) {
                case Type::BranchRef:
                case Type::SubbranchRef:
                    id = bindId(h, index, branches, cell);
                    break;
                case Type::Supervisor:
                    id = bindId(h, index, supervisors, cell);
                    break;
                case Type::OrgCode:
                    org = bindId(h, index, organisations, cell);
                    break;
                default:
                    bindCell(h, index, cell, spec.columns[k].type);
                }
                if (log)
                    values[k] = cell.type != rt::xlsx::CellType::Text || id == 0 || !fields[k]
                                    ? loggedText(cell, spec.columns[k].type)
                                    : std::to_string(id);
            }
            if (sqlite3_step(h) != SQLITE_DONE)
                return -1;
            sqlite3_reset(h);
            const qlonglong rowId = sqlite3_last_insert_rowid(db.handle());
            if (isOrganisations) {
                const rt::xlsx::CellValue code = s->cell(r, 1);
                if (code.type == rt::xlsx::CellType::Text && !organisations.contains(code.text))
                    organisations.insert(code.text, rowId);
                if (log) {
                    named.insert(rowId, {values[0], values[nameColumn]});
                    org = rowId;
                }
            }
            if (log) {
                const auto it = named.constFind(org);
                log->row(rowId, org, it == named.cend() ? std::string() : it->first,
                         it == named.cend() ? std::string() : it->second, values);
            }
            ++rows;
        }
    }
    tx.commit();
    return rows;
}

} // namespace bench
