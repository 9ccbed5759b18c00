// The list by branches: every organisation of the register under bold
// headings for its branch and sub-branch, filled into a copy of list.xlsx.
#include "reports/DBMod.h"
#include "reports/branchlist/BranchOrder.h"
#include "reports/branchlist/FormLabel.h"
#include "reports/spreadsheet/ReportSheet.h"
#include "reports/spreadsheet/Spreadsheet.h"
#include "runtime/core/Progress.h"
#include "runtime/core/TextBlocks.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// The register's organisations with what the report prints of them, read in
// one plain scan and put in the report's order afterwards (BranchOrder.h).
const QString kSourceQuery =
    u"SELECT id, CAST(branch AS INTEGER), CAST(subbranch AS INTEGER), CAST(num AS INTEGER), branch, "
    u"subbranch, code, shortname, form_recieve FROM organisations"_s;

// A field as the engine gave it, a text's bytes kept by the report's texts.
struct Field {
    union {
        qlonglong integer;
        double real;
        const char* bytes; // Text and Blob
    } v{};
    quint32 size = 0; // of bytes
    rt::StorageClass kind = rt::StorageClass::Null;
};

struct Organisation {
    qlonglong branch, subbranch; // as the headings compare them
    Field code, name;
    quint8 form; // index of its label
};

// The bytes of every text read: a million organisations are read before the
// first is written.
using Texts = rt::TextBlocks;

// A column of the row read as the list's dataset gives it.
QVariant valueOf(const rt::Statement::Cell& cell)
{
    switch (cell.type) {
    case rt::StorageClass::Integer:
        return QVariant(qlonglong(cell.i));
    case rt::StorageClass::Real:
        return QVariant(cell.r);
    case rt::StorageClass::Text:
        return QVariant(QString::fromUtf8(cell.p, cell.len));
    case rt::StorageClass::Blob:
        return QVariant(QByteArray(cell.p, cell.len));
    case rt::StorageClass::Null:
        break;
    }
    return QVariant();
}

// Every organisation compactly, in the report's order.
struct OrderedOrganisations {
    std::vector<Organisation> rows;
    std::vector<quint32> order;    // indexes into rows in the report's order
    std::vector<QByteArray> forms; // the labels of the forms of receipt, UTF-8
    Texts texts;
    std::array<quint8, 8> byNumber{}; // of forms 0 to 7: the label's index + 1, 0 before the first

    Field take(const rt::Statement::Cell& cell)
    {
        Field f;
        f.kind = cell.type;
        switch (f.kind) {
        case rt::StorageClass::Integer:
            f.v.integer = cell.i;
            break;
        case rt::StorageClass::Real:
            f.v.real = cell.r;
            break;
        case rt::StorageClass::Null:
            break;
        case rt::StorageClass::Text:
        case rt::StorageClass::Blob:
            f.v.bytes = texts.keep(cell.p, size_t(cell.len));
            f.size = quint32(cell.len);
            break;
        }
        return f;
    }

    // The index of the label of a stored form of receipt; a small whole
    // number (as the card stores them) is labelled once.
    quint8 form(const rt::Statement::Cell& cell)
    {
        if (cell.type != rt::StorageClass::Integer || cell.i < 0 || cell.i >= qint64(byNumber.size()))
            return form(reports::formOfReceiptLabel(valueOf(cell)));
        quint8& known = byNumber[size_t(cell.i)];
        if (known == 0)
            known = quint8(form(reports::formOfReceiptLabel(valueOf(cell))) + 1);
        return quint8(known - 1);
    }

    quint8 form(const QString& label)
    {
        const QByteArray utf8 = label.toUtf8();
        const auto at = std::find(forms.begin(), forms.end(), utf8);
        if (at != forms.end())
            return quint8(at - forms.begin());
        forms.push_back(utf8);
        return quint8(forms.size() - 1);
    }

    // The field as the list's dataset would give it.
    static QVariant value(const Field& f)
    {
        switch (f.kind) {
        case rt::StorageClass::Integer:
            return QVariant(f.v.integer);
        case rt::StorageClass::Real:
            return QVariant(f.v.real);
        case rt::StorageClass::Text:
            return QVariant(QString::fromUtf8(bytesOf(f)));
        case rt::StorageClass::Blob:
            return QVariant(bytesOf(f).toByteArray());
        case rt::StorageClass::Null:
            break;
        }
        return QVariant();
    }

    static QByteArrayView bytesOf(const Field& f) { return QByteArrayView(f.v.bytes, qsizetype(f.size)); }
};

// rt::asInt of the column, without a QVariant for an integer.
qlonglong wholeOf(const rt::Statement::Cell& cell)
{
    return cell.type == rt::StorageClass::Integer ? cell.i : rt::asInt(valueOf(cell));
}

// expected: about how many organisations there are (room is made for them
// at once rather than by growing).
std::unique_ptr<OrderedOrganisations> readInReportOrder(rt::Connection& db, int expected)
{
    auto out = std::make_unique<OrderedOrganisations>();
    reports::BranchOrder order;
    out->rows.reserve(size_t(expected));
    order.reserve(size_t(expected));
    rt::Statement st(db, kSourceQuery);
    std::array<rt::Statement::Cell, 9> c;
    while (st.step()) {
        st.readRow(c.data(), int(c.size()));
        reports::BranchOrderKey key{{}, wholeOf(c[0]), static_cast<quint32>(out->rows.size()), 0};
        for (size_t i = 0; i < 3; ++i) {
            if (c[1 + i].type == rt::StorageClass::Null)
                key.absent |= quint8(1u << i);
            else
                key.numbers[i] = wholeOf(c[1 + i]);
        }
        order.add(key);
        out->rows.push_back(
            {wholeOf(c[4]), wholeOf(c[5]), out->take(c[6]), out->take(c[7]), out->form(c[8])});
    }
    out->order = order.take();
    return out;
}

// The report's lines in order: a heading where the branch changes, one
// where the sub-branch changes, then the organisation.
class Lines {
public:
    struct Line {
        const Organisation* organisation; // null for a heading
        qlonglong heading;                // the branch or sub-branch headed
    };

    explicit Lines(const OrderedOrganisations& orgs) : orgs_(orgs) {}

    bool next(Line& out)
    {
        if (next_ == orgs_.order.size())
            return false;
        const Organisation& o = orgs_.rows[orgs_.order[next_]];
        if (o.branch != branch_) {
            branch_ = o.branch;
            out = {nullptr, o.branch};
        } else if (o.subbranch != subbranch_) {
            subbranch_ = o.subbranch;
            out = {nullptr, o.subbranch};
        } else {
            out = {&o, 0};
            ++next_;
            prefetch();
        }
        return true;
    }

private:
    // The rows are visited in the report's order, not the order they were
    // read and stored in: each would be a wait for memory. The rows a few
    // lines on, and then their texts, are asked for ahead of their turn.
    void prefetch() const
    {
        constexpr size_t kRowsAhead = 16, kTextsAhead = 8;
        const auto& order = orgs_.order;
        if (next_ + kRowsAhead < order.size())
            __builtin_prefetch(&orgs_.rows[order[next_ + kRowsAhead]]);
        if (next_ + kTextsAhead < order.size()) {
            const Organisation& o = orgs_.rows[order[next_ + kTextsAhead]];
            for (const Field* f : {&o.code, &o.name})
                if (f->kind == rt::StorageClass::Text)
                    for (quint32 at = 0; at < f->size; at += 64)
                        __builtin_prefetch(f->v.bytes + at);
        }
    }

    const OrderedOrganisations& orgs_;
    size_t next_ = 0;
    qlonglong branch_ = 0, subbranch_ = 0;
};

// Writes a field into a cell as setCell writes the dataset's value: a text
// straight from its UTF-8 (an empty one empties the cell).
void writeField(reports::SpreadsheetSheet& sheet, rt::xlsx::Worksheet& cells, int row, int column,
                const Field& f)
{
    if (f.kind != rt::StorageClass::Text) {
        sheet.setCell(row, column, OrderedOrganisations::value(f));
        return;
    }
    const auto r = unsigned(row), c = unsigned(column);
    if (f.size == 0)
        cells.clear(r, c);
    else
        cells.setTextUtf8(r, c, std::string_view(f.v.bytes, f.size));
}

// The title of every branch and sub-branch by its key, in one query rather
// than one a heading (on a server each is a round trip), as the data module's
// GetBranchTitle gives them.
QHash<qlonglong, QString> branchTitles(rt::Connection& db)
{
    QHash<qlonglong, QString> titles;
    rt::Statement st(db, u"SELECT id, title FROM branches"_s);
    while (st.step())
        titles.insert(rt::asInt(st.value(0)), rt::asText(st.value(1)));
    return titles;
}

} // namespace

void TDBMod::ReportBranchList(rt::Progress* progress)
{
    reports::Spreadsheet excel;
    excel.setVisible(false);
    excel.workbooksAdd(reports::Spreadsheet::templatePath(u"list"_s));
    reports::SpreadsheetSheet sheet = excel.worksheet(1, 1);
    sheet.setName(u"Список организаций"_s);

    // The list itself is left alone until the workbook is written: a
    // failure on the way leaves it as it was.
    {
        const std::unique_ptr<OrderedOrganisations> orgs = readInReportOrder(
            myServer, myOrgs->isOpen() && myOrgs->filter().isEmpty() ? myOrgs->recordCount() : 0);

        // Every line counted, and the titles read, before the workbook is
        // written: its rows are filled while it is saved, and the sheet is
        // told how many there are.
        const QHash<qlonglong, QString> titles = branchTitles(myServer);
        int count = 0;
        Lines::Line line{};
        for (Lines walk(*orgs); walk.next(line);)
            ++count;
        auto title = [&](qlonglong id) {
            const bool inRange = id >= 0 && id <= std::numeric_limits<quint16>::max();
            const auto it = inRange ? titles.constFind(id) : titles.cend();
            return it != titles.cend() ? *it : u"Отрасль не найдена"_s;
        };

        constexpr int kFirst = 5; // below the template's title block
        rt::xlsx::Worksheet& cells = sheet.engine();
        Lines walk(*orgs);
        auto fill = [&](int r) {
            rt::advance(progress, r - kFirst, count);
            walk.next(line);
            if (const Organisation* o = line.organisation) {
                writeField(sheet, cells, r, 2, o->code);
                writeField(sheet, cells, r, 3, o->name);
                const QByteArray& form = orgs->forms[o->form];
                cells.setTextUtf8(unsigned(r), 4, std::string_view(form.data(), size_t(form.size())));
            } else {
                sheet.setBold(r, 2);
                sheet.setCell(r, 2, title(line.heading));
            }
        };
        // The template's own first row is held by the sheet; the rows after it
        // go into the file as they are filled, so that a long register is
        // never held whole in the workbook.
        if (count > 0)
            fill(kFirst);
        if (count > 1)
            sheet.streamRows(kFirst + 1, kFirst + count - 1, 4, fill);
        excel.setVisible(true);
    }
    // The list goes back to every organisation, on its first row. A list
    // that shows every one already, with no edit under way, is not read again
    // (the main window's check for other programs' changes keeps it current).
    if (!myOrgs->isOpen() || !myOrgs->filter().isEmpty() || myOrgs->isEditing()) {
        myOrgs->close();
        myOrgs->setFilter(QString());
        myOrgs->open();
    } else {
        myOrgs->first();
    }
    reports::tellCutTexts(excel, u"Список по отраслям"_s);
}
