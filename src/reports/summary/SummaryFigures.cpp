#include "reports/summary/SummaryFigures.h"

#include "runtime/db/Dataset.h"

#include <QHash>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace reports {

namespace {

// A whole number as the program computes with it (see rt::asInt), without a
// QVariant for the common case of an integer.
qint64 intAt(const rt::Statement& st, int column)
{
    switch (st.columnClass(column)) {
    case rt::StorageClass::Null:
        return 0;
    case rt::StorageClass::Integer:
        return st.int64(column);
    default:
        return rt::asInt(st.value(column));
    }
}

bool emptyAt(const rt::Statement& st, int column)
{
    return st.columnClass(column) == rt::StorageClass::Null;
}

// The organisation a documents row names, as the engine compares org_id with
// an integer key: an integer, or a number stored as text (a register made by
// another tool may declare the column VARCHAR) or as a whole real.
bool organisationKeyAt(const rt::Statement& st, int column, qint64& key)
{
    switch (st.columnClass(column)) {
    case rt::StorageClass::Integer:
        key = st.int64(column);
        return true;
    case rt::StorageClass::Text: {
        bool ok = false;
        key = st.text(column).trimmed().toLongLong(&ok);
        return ok;
    }
    case rt::StorageClass::Real: {
        const double x = st.real(column);
        key = qint64(x);
        return double(key) == x;
    }
    default:
        return false;
    }
}

// Sums saturate instead of wrapping: a figure that far out is reported as
// outside its counter either way.
void add(qint64& sum, qint64 value)
{
    qint64 out = 0;
    if (__builtin_add_overflow(sum, value, &out))
        out = value < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    sum = out;
}

struct Organisation {
    quint32 sets = 0; // bit i: in the set of condition i
    bool withStorage = false;
    qint64 staff = 0;
};

} // namespace

std::vector<SummaryFigures> computeSummarySets(rt::Connection& db, const QStringList& conditions)
{
    if (conditions.size() > 32)
        throw rt::Error(u"Слишком много наборов организаций: %1"_s.arg(conditions.size()));
    std::vector<SummaryFigures> sets(static_cast<size_t>(conditions.size()));
    const int n = static_cast<int>(conditions.size());

    // Which sets each organisation belongs to: every condition is evaluated by
    // the engine as the list's filter would evaluate it.
    QString sql = u"SELECT id, storage, arch_staff, date_nomenclature, date_instruction, date_movement"_s;
    for (const QString& condition : conditions) {
        const QString c = condition.trimmed();
        sql += c.isEmpty() ? u", 1"_s : u", CASE WHEN (\n"_s + c + u"\n) THEN 1 ELSE 0 END"_s;
    }
    sql += u" FROM organisations"_s;

    QHash<qint64, Organisation> organisations;
    {
        rt::Statement st(db, sql);
        while (st.step()) {
            Organisation o;
            for (int i = 0; i < n; ++i)
                if (st.int64(6 + i) != 0)
                    o.sets |= 1u << i;
            if (o.sets == 0)
                continue;
            o.withStorage = intAt(st, 1) > 0;
            o.staff = intAt(st, 2);
            const bool nomenclature = !emptyAt(st, 3), instruction = !emptyAt(st, 4),
                       movement = !emptyAt(st, 5);
            for (int i = 0; i < n; ++i) {
                if (!(o.sets & (1u << i)))
                    continue;
                SummaryFigures& f = sets[static_cast<size_t>(i)];
                ++f.organisations;
                f.withNomenclature += nomenclature;
                f.withInstruction += instruction;
                f.withStorage += o.withStorage;
                add(f.staff, o.staff);
                f.withMovement += movement;
            }
            if (st.columnClass(0) == rt::StorageClass::Integer)
                organisations.insert(st.int64(0), o);
        }
    }

    rt::Statement st(db, u"SELECT org_id, doctype, total, date_s, date_e, epmk_total, epmk_date_s, "
                         u"epmk_date_e, stored_overdue, units_per_year FROM documents"_s);
    while (st.step()) {
        qint64 organisation = 0;
        if (!organisationKeyAt(st, 0, organisation) || emptyAt(st, 1))
            continue;
        const qint64 type = intAt(st, 1);
        if (type < kFirstDocType || type > kLastDocType)
            continue;
        const auto it = organisations.constFind(organisation);
        if (it == organisations.constEnd())
            continue;
        const Organisation& o = *it;
        const qint64 total = intAt(st, 2), inventoried = intAt(st, 5), overdue = intAt(st, 8),
                     perYear = intAt(st, 9);
        const bool hasFirst = !emptyAt(st, 3), hasInvFirst = !emptyAt(st, 6);
        const qint64 first = intAt(st, 3), last = intAt(st, 4), invFirst = intAt(st, 6),
                     invLast = intAt(st, 7);
        for (int i = 0; i < n; ++i) {
            if (!(o.sets & (1u << i)))
                continue;
            TypeFigures& t = sets[static_cast<size_t>(i)].types[static_cast<size_t>(type)];
            ++t.rows;
            t.rowsWithStorage += o.withStorage;
            add(t.rowStaff, o.staff);
            add(t.total, total);
            add(t.inventoried, inventoried);
            add(t.overdue, overdue);
            add(t.perYear, perYear);
            if (hasFirst && (!t.hasFirst || first < t.smallestFirst)) {
                t.hasFirst = true;
                t.smallestFirst = first;
            }
            if (hasInvFirst && (!t.hasInventoriedFirst || invFirst < t.smallestInventoriedFirst)) {
                t.hasInventoriedFirst = true;
                t.smallestInventoriedFirst = invFirst;
            }
            if (last > t.lastYear)
                t.lastYear = last;
            if (invLast > t.inventoriedLastYear)
                t.inventoriedLastYear = invLast;
        }
    }
    return sets;
}

} // namespace reports
