#include "data/ColumnRules.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace data {

namespace {

using Kind = ColumnRule::Kind;

// Lengths of the one-line texts: a name or title, a person (name with a
// position), an address, and the short "as entered" dates and years.
constexpr int TitleLength = 255;
constexpr int PersonLength = 100;
constexpr int AddressLength = 255;
constexpr int EnteredLength = 20;

// Counts of storage units and files: never negative; the report sums them as
// 32-bit numbers over many organisations.
constexpr double MaxCount = 9999999;

ColumnRule text(int limit)
{
    return {.kind = Kind::Text, .textLimit = limit};
}

ColumnRule memo()
{
    return {.kind = Kind::Memo};
}

ColumnRule entered()
{
    return {.kind = Kind::AsEntered, .textLimit = EnteredLength};
}

ColumnRule count()
{
    return {.kind = Kind::Integer, .minimum = 0, .maximum = MaxCount};
}

ColumnRule year(const QString& end = {}, const QString& start = {})
{
    return {.kind = Kind::Year, .minimum = 1000, .maximum = 9999, .rangeEnd = end, .rangeStart = start};
}

ColumnRule date()
{
    return {.kind = Kind::Date};
}

const QHash<QString, ColumnRule>& rules()
{
    static const QHash<QString, ColumnRule> all{
        {u"organisations.code"_s, text(EnteredLength)},
        {u"organisations.shortname"_s, text(TitleLength)},
        {u"organisations.address"_s, text(AddressLength)},
        {u"organisations.date_of_origin"_s, date()},
        {u"organisations.director"_s, text(PersonLength)},
        {u"organisations.vicedirector"_s, text(PersonLength)},
        {u"organisations.arch_responsible"_s, text(PersonLength)},
        {u"organisations.notes"_s, memo()},
        {u"organisations.nextcheck"_s, date()},
        {u"organisations.arch_address"_s, text(AddressLength)},
        {u"organisations.hist_refer"_s, memo()},

        {u"documents.total"_s, count()},
        {u"documents.date_s"_s, year(u"date_e"_s)},
        {u"documents.date_e"_s, year({}, u"date_s"_s)},
        {u"documents.epmk_total"_s, count()},
        {u"documents.epmk_date_s"_s, year(u"epmk_date_e"_s)},
        {u"documents.epmk_date_e"_s, year({}, u"epmk_date_s"_s)},
        {u"documents.stored_overdue"_s, count()},
        {u"documents.units_per_year"_s, count()},

        {u"losses.count"_s, count()},
        {u"losses.date1"_s, entered()},
        {u"losses.date2"_s, entered()},
        {u"losses.caption"_s, memo()},
        {u"losses.reason"_s, text(TitleLength)},
        {u"losses.action"_s, text(TitleLength)},

        {u"events.date"_s, date()},
        {u"events.due"_s, entered()},
        {u"events.executive"_s, text(PersonLength)},
        {u"events.recommendation"_s, memo()},

        {u"seminars.date"_s, entered()},
        {u"seminars.topic"_s, text(TitleLength)},
        {u"seminars.person"_s, text(PersonLength)},

        {u"names.fullname"_s, text(TitleLength)},
        {u"names.date_s"_s, entered()},
        {u"names.date_e"_s, entered()},

        {u"supervisors.name"_s, text(PersonLength)},
        {u"supervisors.position"_s, text(PersonLength)},

        {u"branches.title"_s, text(TitleLength)},
    };
    return all;
}

} // namespace

ColumnRule columnRule(const QString& table, const QString& column)
{
    return rules().value(table + u'.' + column);
}

int textLimit(const QString& table, const QString& column)
{
    const ColumnRule rule = columnRule(table, column);
    return rule.kind == Kind::Text || rule.kind == Kind::AsEntered ? rule.textLimit : 0;
}

QString yearOrderMessage()
{
    return u"Начальный год (%1) не может быть позже конечного (%2)."_s;
}

} // namespace data
