// The list by branches: every organisation of the register under bold
// headings for its branch and sub-branch, filled into a copy of list.xlsx.
#include "reports/DBMod.h"
#include "reports/branchlist/FormLabel.h"
#include "reports/spreadsheet/ReportSheet.h"
#include "reports/spreadsheet/Spreadsheet.h"
#include "runtime/core/Progress.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// The register's organisations with what the report prints of them, read in
// one plain scan and put in the report's order here: an ORDER BY over the
// whole register makes the engine sort every row with its texts, which took
// several times as long as reading them and grew faster than the register.
const QString kSourceQuery =
    u"SELECT id, CAST(branch AS INTEGER), CAST(subbranch AS INTEGER), CAST(num AS INTEGER), branch, "
    u"subbranch, code, shortname, form_recieve FROM organisations"_s;

// A field as the engine gave it, its text kept in the texts of all rows.
struct Field {
    rt::StorageClass kind = rt::StorageClass::Null;
    union {
        qlonglong integer;
        double real;
        struct {
            size_t offset, size;
        } bytes; // Text and Blob
    } v{};
};

struct Organisation {
    qlonglong branch, subbranch; // as the headings compare them
    Field code, name;
    QString form;
};

// The report's order: branch, sub-branch and number compared as the engine
// casts them to integers (an empty one before every number, as the file
// engine orders them), then the key, so that the order is the same on every
// engine and for every run.
struct SortKey {
    std::array<qlonglong, 3> numbers;
    qlonglong id;
    quint32 row;   // index into the organisations read
    quint8 absent; // bit i: numbers[i] was empty
};

bool comesBefore(const SortKey& a, const SortKey& b)
{
    for (size_t i = 0; i < a.numbers.size(); ++i) {
        const bool emptyA = a.absent & (1u << i), emptyB = b.absent & (1u << i);
        if (emptyA != emptyB)
            return emptyA;
        if (!emptyA && a.numbers[i] != b.numbers[i])
            return a.numbers[i] < b.numbers[i];
    }
    return a.id < b.id;
}

// The report's order as one number and the key, when branch, sub-branch and
// number are all below 2^20 and not negative (as a register has them): each
// gives 21 bits, a set top bit for a number (an empty one, all zero, comes
// first). Two integers compare much faster than the three numbers one by one.
struct PackedKey {
    std::uint64_t numbers;
    qlonglong id;
    quint32 row;
};

constexpr qlonglong kPackedLimit = qlonglong(1) << 20;

bool pack(const SortKey& k, PackedKey& out)
{
    std::uint64_t numbers = 0;
    for (size_t i = 0; i < k.numbers.size(); ++i) {
        std::uint64_t part = 0;
        if (!(k.absent & (1u << i))) {
            if (k.numbers[i] < 0 || k.numbers[i] >= kPackedLimit)
                return false;
            part = std::uint64_t(kPackedLimit) | std::uint64_t(k.numbers[i]);
        }
        numbers = (numbers << 21) | part;
    }
    out = {numbers, k.id, k.row};
    return true;
}

// Puts keys (key i of row i) in the report's order.
void sortInReportOrder(std::vector<SortKey>& keys)
{
    std::vector<PackedKey> packed(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!pack(keys[i], packed[i])) {
            std::sort(keys.begin(), keys.end(), comesBefore);
            return;
        }
    }
    std::sort(packed.begin(), packed.end(), [](const PackedKey& a, const PackedKey& b) {
        return a.numbers != b.numbers ? a.numbers < b.numbers : a.id < b.id;
    });
    std::vector<SortKey> sorted;
    sorted.reserve(keys.size());
    for (const PackedKey& p : packed)
        sorted.push_back(keys[p.row]);
    keys = std::move(sorted);
}

// Every organisation compactly: a million of them are read before the first
// is written, so their texts share one UTF-8 buffer instead of a string each.
struct OrderedOrganisations {
    std::vector<Organisation> rows;
    std::vector<SortKey> order;
    std::vector<char> texts; // UTF-8 texts and blobs of every field, one after another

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
            f.v.bytes = {texts.size(), static_cast<size_t>(cell.len)};
            texts.insert(texts.end(), cell.p, cell.p + cell.len);
            break;
        }
        return f;
    }

    // The field as the list's dataset would give it.
    QVariant value(const Field& f) const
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

    // Writes the field into a cell: a text straight from its UTF-8.
    void write(reports::SpreadsheetSheet& sheet, int row, int column, const Field& f) const
    {
        if (f.kind == rt::StorageClass::Text)
            sheet.setCellUtf8(row, column, bytesOf(f));
        else
            sheet.setCell(row, column, value(f));
    }

    QByteArrayView bytesOf(const Field& f) const
    {
        return QByteArrayView(texts.data() + f.v.bytes.offset, qsizetype(f.v.bytes.size));
    }
};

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

// rt::asInt of the column, without a QVariant for an integer.
qlonglong wholeOf(const rt::Statement::Cell& cell)
{
    return cell.type == rt::StorageClass::Integer ? cell.i : rt::asInt(valueOf(cell));
}

// expected: about how many organisations there are (room is made for them
// at once rather than by growing).
OrderedOrganisations readInReportOrder(rt::Connection& db, int expected)
{
    OrderedOrganisations out;
    out.rows.reserve(size_t(expected));
    out.order.reserve(size_t(expected));
    out.texts.reserve(size_t(expected) * 64);
    rt::Statement st(db, kSourceQuery);
    std::array<rt::Statement::Cell, 9> c;
    while (st.step()) {
        st.readRow(c.data(), int(c.size()));
        SortKey key{{}, wholeOf(c[0]), static_cast<quint32>(out.rows.size()), 0};
        for (size_t i = 0; i < 3; ++i) {
            if (c[1 + i].type == rt::StorageClass::Null)
                key.absent |= quint8(1u << i);
            else
                key.numbers[i] = wholeOf(c[1 + i]);
        }
        out.order.push_back(key);
        out.rows.push_back({wholeOf(c[4]), wholeOf(c[5]), out.take(c[6]), out.take(c[7]),
                            reports::formOfReceiptLabel(valueOf(c[8]))});
    }
    sortInReportOrder(out.order);
    return out;
}

} // namespace

void TDBMod::ReportBranchList(rt::Progress* progress)
{
    reports::Spreadsheet excel;
    excel.setVisible(true);
    excel.workbooksAdd(reports::Spreadsheet::templatePath(u"list"_s));
    reports::SpreadsheetSheet sheet = excel.worksheet(1, 1);
    sheet.setName(u"Список организаций"_s);

    // The list itself is left alone until the workbook is complete: a
    // failure on the way leaves it as it was.
    {
        const OrderedOrganisations orgs = readInReportOrder(
            myServer, myOrgs->isOpen() && myOrgs->filter().isEmpty() ? myOrgs->recordCount() : 0);

        // Titles do not change while the report runs: each is looked up once.
        QHash<qlonglong, QString> titles;
        auto title = [&](qlonglong id) -> const QString& {
            auto it = titles.find(id);
            if (it == titles.end()) {
                const bool inRange = id >= 0 && id <= std::numeric_limits<quint16>::max();
                it = titles.insert(id, inRange ? GetBranchTitle(quint16(id)) : u"Отрасль не найдена"_s);
            }
            return *it;
        };
        auto heading = [&](int row, qlonglong id) {
            sheet.setBold(row, 2);
            sheet.setCell(row, 2, title(id));
        };

        int r = 5;
        qlonglong previousBranch = 0, previousSubbranch = 0;
        const int count = static_cast<int>(orgs.order.size());
        for (int i = 0; i < count; ++i) {
            rt::advance(progress, i, count);
            const Organisation& o = orgs.rows[orgs.order[size_t(i)].row];
            if (o.branch != previousBranch) {
                previousBranch = o.branch;
                heading(r++, o.branch);
            }
            if (o.subbranch != previousSubbranch) {
                previousSubbranch = o.subbranch;
                heading(r++, o.subbranch);
            }
            orgs.write(sheet, r, 2, o.code);
            orgs.write(sheet, r, 3, o.name);
            sheet.setCell(r, 4, o.form);
            ++r;
        }
    }
    // The workbook is complete: it is written while the list goes back to
    // every organisation, on its first row. A list that shows every one
    // already, with no edit under way, is not read again (the main window's
    // check for other programs' changes keeps it current).
    excel.showInBackground();
    if (!myOrgs->isOpen() || !myOrgs->filter().isEmpty() || myOrgs->isEditing()) {
        myOrgs->close();
        myOrgs->setFilter(QString());
        myOrgs->open();
    } else {
        myOrgs->first();
    }
    reports::tellCutTexts(excel, u"Список по отраслям"_s);
}
