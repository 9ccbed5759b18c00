#include "data/exchange/RegisterWorkbook.h"

#include "data/CodeLists.h"
#include "runtime/core/Error.h"
#include "runtime/core/Progress.h"
#include "runtime/sqlite/Sqlite.h"
#include "runtime/xlsx/Workbook.h"

#include <QDate>
#include <QHash>

#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace exchange {

namespace {

// How a sheet's column is filled from the query's column of the same place.
enum class Kind {
    Stored, // as stored: integer, number or text
    Date,   // a DATE column: yyyy-mm-dd text written as a date
};

struct Column {
    const char* name; // the sheet's column title
    const char* sql;  // its expression in the query
    Kind kind = Kind::Stored;
};

struct Sheet {
    const char* name;
    const char* from; // FROM ... ORDER BY ...
    std::vector<Column> columns;
};

// Organisations link their detail rows by code; branches and supervisors are
// named by code text and name. Columns follow the tables' order.
const std::vector<Sheet>& sheets()
{
    static const std::vector<Sheet> all = {
        {"organisations",
         "FROM organisations o LEFT JOIN supervisors s ON s.id = o.kurator_id ORDER BY o.id",
         {{"code", "o.code"},
          {"branch", "o.branch"},
          {"subbranch", "o.subbranch"},
          {"num", "o.num"},
          {"shortname", "o.shortname"},
          {"address", "o.address"},
          {"date_of_origin", "o.date_of_origin", Kind::Date},
          {"ownership", "o.ownership"},
          {"profile", "o.profile"},
          {"form_recieve", "o.form_recieve"},
          {"director", "o.director"},
          {"vicedirector", "o.vicedirector"},
          {"arch_responsible", "o.arch_responsible"},
          {"notes", "o.notes"},
          {"doctypes", "o.doctypes"},
          {"kurator", "s.name"},
          {"nextcheck", "o.nextcheck", Kind::Date},
          {"arch_address", "o.arch_address"},
          {"arch_area", "o.arch_area"},
          {"arch_fondcount", "o.arch_fondcount"},
          {"arch_workload", "o.arch_workload"},
          {"arch_staff", "o.arch_staff"},
          {"date_regulation", "o.date_regulation"},
          {"date_komission", "o.date_komission"},
          {"date_instruction", "o.date_instruction"},
          {"date_nomenclature", "o.date_nomenclature"},
          {"date_description", "o.date_description"},
          {"year_description_ls", "o.year_description_ls"},
          {"date_movement", "o.date_movement"},
          {"year_transfer_ls", "o.year_transfer_ls"},
          {"store_years", "o.store_years"},
          {"storage", "o.storage"},
          {"heating", "o.heating"},
          {"stellage", "o.stellage"},
          {"boards", "o.boards"},
          {"fire_signals", "o.fire_signals"},
          {"intr_signals", "o.intr_signals"},
          {"reading_hall", "o.reading_hall"},
          {"th_regime", "o.th_regime"},
          {"hist_refer", "o.hist_refer"}}},
        {"documents",
         "FROM documents d JOIN organisations o ON o.id = d.org_id ORDER BY o.id, d.id",
         {{"org_code", "o.code"},
          {"doctype", "d.doctype"},
          {"total", "d.total"},
          {"date_s", "d.date_s"},
          {"date_e", "d.date_e"},
          {"epmk_total", "d.epmk_total"},
          {"epmk_date_s", "d.epmk_date_s"},
          {"epmk_date_e", "d.epmk_date_e"},
          {"stored_overdue", "d.stored_overdue"},
          {"units_per_year", "d.units_per_year"}}},
        {"losses",
         "FROM losses l JOIN organisations o ON o.id = l.org_id ORDER BY o.id, l.id",
         {{"org_code", "o.code"},
          {"count", "l.\"count\""},
          {"date1", "l.date1"},
          {"date2", "l.date2"},
          {"caption", "l.caption"},
          {"reason", "l.reason"},
          {"action", "l.\"action\""}}},
        {"events",
         "FROM events e JOIN organisations o ON o.id = e.org_id ORDER BY o.id, e.id",
         {{"org_code", "o.code"},
          {"type", "e.\"type\""},
          {"date", "e.\"date\"", Kind::Date},
          {"result", "e.result"},
          {"due", "e.due"},
          {"executive", "e.executive"},
          {"recommendation", "e.recommendation"}}},
        {"seminars",
         "FROM seminars m JOIN organisations o ON o.id = m.org_id ORDER BY o.id, m.id",
         {{"org_code", "o.code"}, {"date", "m.\"date\""}, {"topic", "m.topic"}, {"person", "m.person"}}},
        {"names",
         "FROM names n JOIN organisations o ON o.id = n.org_id ORDER BY o.id, n.id",
         {{"org_code", "o.code"},
          {"fullname", "n.fullname"},
          {"date_s", "n.date_s"},
          {"date_e", "n.date_e"}}},
        {"branches", "FROM branches b ORDER BY b.id", {{"code", "b.id"}, {"title", "b.title"}}},
        {"supervisors",
         "FROM supervisors v ORDER BY v.name, v.id",
         {{"name", "v.name"}, {"position", "v.position"}}},
    };
    return all;
}

// The code text of every branch: "01" for a first-level one, "01.02" below it.
QHash<qlonglong, QString> branchCodes(rt::Connection& db)
{
    struct Row {
        qlonglong code, parent;
    };
    QHash<qlonglong, Row> rows;
    rt::Statement st = db.prepare(u"SELECT id, code, parent_id FROM branches"_s);
    while (st.step())
        rows.insert(st.int64(0), {st.int64(1), st.int64(2)});
    QHash<qlonglong, QString> codes;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        QString text = codes::branchCodeText(it->code);
        if (it->parent != 0)
            text = codes::branchCodeText(rows.value(it->parent).code) + u'.' + text;
        codes.insert(it.key(), text);
    }
    return codes;
}

void writeValue(rt::xlsx::Worksheet& sheet, unsigned row, unsigned column, const rt::Statement& st, int index,
                Kind kind)
{
    switch (st.columnClass(index)) {
    case rt::StorageClass::Null:
        return;
    case rt::StorageClass::Integer:
        sheet.setInteger(row, column, st.int64(index));
        return;
    case rt::StorageClass::Real:
        sheet.setNumber(row, column, st.real(index));
        return;
    default:
        break;
    }
    const QString text = st.text(index);
    if (kind == Kind::Date) {
        const QDate date = QDate::fromString(text.left(10), u"yyyy-MM-dd"_s);
        if (date.isValid()) {
            sheet.setDate(row, column, date);
            return;
        }
    }
    sheet.setText(row, column, text);
}

// One row of a sheet from the query's current row.
void writeRow(rt::xlsx::Worksheet& sheet, unsigned row, const rt::Statement& st, const Sheet& s,
              const std::vector<bool>& branchId, const QHash<qlonglong, QString>& codes)
{
    for (size_t c = 0; c < s.columns.size(); ++c) {
        const unsigned column = unsigned(c) + 1;
        if (!branchId[c]) {
            writeValue(sheet, row, column, st, int(c), s.columns[c].kind);
        } else if (st.columnClass(int(c)) != rt::StorageClass::Null) {
            const QString code = codes.value(st.int64(int(c)));
            if (!code.isEmpty())
                sheet.setText(row, column, code);
        }
    }
}

} // namespace

QStringList registerSheetNames()
{
    QStringList names;
    for (const Sheet& s : sheets())
        names << QString::fromLatin1(s.name);
    return names;
}

QList<RegisterSheetQuery> registerSheetQueries()
{
    QList<RegisterSheetQuery> queries;
    for (const Sheet& s : sheets()) {
        RegisterSheetQuery q;
        q.name = QString::fromLatin1(s.name);
        QStringList select;
        for (size_t c = 0; c < s.columns.size(); ++c) {
            const QByteArrayView name(s.columns[c].name);
            q.columns << QString::fromLatin1(name);
            select << QString::fromLatin1(s.columns[c].sql);
            if (s.columns[c].kind == Kind::Date)
                q.dateColumns << int(c);
            // Branch and sub-branch ids become their code texts.
            if ((q.name == u"organisations" && (name == "branch" || name == "subbranch")) ||
                (q.name == u"branches" && name == "code"))
                q.branchColumns << int(c);
        }
        q.select = u"SELECT "_s + select.join(u", "_s) + u' ' + QString::fromLatin1(s.from);
        queries << q;
    }
    return queries;
}

int exportRegisterWorkbook(rt::Connection& db, const QString& path, rt::Progress* progress)
{
    // Every sheet as of one moment: the rows counted are the rows each
    // sheet's query gives while the file is written. A caller's own
    // transaction is left alone.
    std::optional<rt::Transaction> snapshot;
    if (!db.inTransaction())
        snapshot.emplace(db, rt::Transaction::Snapshot);

    const QHash<qlonglong, QString> codes = branchCodes(db);
    const auto& all = sheets();

    std::vector<unsigned> counts;
    qint64 total = 0;
    for (const Sheet& s : all) {
        rt::Statement count =
            db.prepare(u"SELECT COUNT(*) "_s + QString::fromLatin1(s.from).section(u" ORDER BY "_s, 0, 0));
        count.step();
        const qint64 rows = count.int64(0);
        if (rows + 1 > qint64(rt::xlsx::kMaxRows))
            throw rt::Error(u"В таблице %1 %2 строк: на лист книги помещается не больше %3."_s.arg(
                QString::fromLatin1(s.name), QString::number(rows), QString::number(rt::xlsx::kMaxRows - 1)));
        counts.push_back(unsigned(rows));
        total += rows;
    }

    const QList<RegisterSheetQuery> queries = registerSheetQueries();
    rt::xlsx::Workbook book = rt::xlsx::Workbook::blank(int(all.size()));
    // The sheets are written one after another, each from its own query
    // opened at its first row and closed after its last: one cursor at a
    // time, and no sheet ever held whole.
    std::optional<rt::Statement> cursor;
    qint64 done = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const Sheet& s = all[i];
        const RegisterSheetQuery& q = queries[qsizetype(i)];
        rt::xlsx::Worksheet& sheet = book.sheet(int(i));
        sheet.setName(q.name);
        sheet.setRowBold(1);
        for (size_t c = 0; c < s.columns.size(); ++c) {
            sheet.setText(1, unsigned(c) + 1, q.columns[qsizetype(c)]);
            sheet.setColumnWidth(unsigned(c) + 1, 14);
        }
        const unsigned last = counts[i] + 1;
        // The titles filter the rows, as the sheet opens.
        sheet.setAutoFilter(1, 1, last, unsigned(s.columns.size()));
        if (last < 2)
            continue;
        std::vector<bool> branchId(s.columns.size(), false);
        for (int c : q.branchColumns)
            branchId[size_t(c)] = true;
        sheet.streamRows(2, last, unsigned(s.columns.size()), [&, i, last, branchId](unsigned row) {
            if (row == 2)
                cursor.emplace(db.prepare(queries[qsizetype(i)].select));
            if (cursor->step()) {
                writeRow(book.sheet(int(i)), row, *cursor, all[i], branchId, codes);
                rt::advance(progress, ++done, total);
            }
            if (row == last)
                cursor.reset();
        });
    }
    book.save(path);
    if (snapshot)
        snapshot->commit();
    return int(counts.front());
}

} // namespace exchange
