#include "ui/main/ControlViews.h"

#include "runtime/db/Dataset.h"

using namespace Qt::Literals::StringLiterals;

namespace views {

namespace {

struct View {
    QString item;
    QString part;
    QString (*condition)(int year);
};

QString transferBehind(const QString& column, int year)
{
    return column + u" < ("_s + QString::number(year - 1) + u" - store_years)"_s;
}

const QList<View>& views()
{
    static const QList<View> list{
        {u"N9"_s, u"date_movement"_s, [](int y) { return transferBehind(u"date_movement"_s, y); }},
        {u"N24"_s, u"date_description"_s,
         [](int y) { return u"date_description < "_s + QString::number(y - 3); }},
        {u"N44"_s, u"year_transfer_ls"_s, [](int y) { return transferBehind(u"year_transfer_ls"_s, y); }},
        // The personnel description compares like the transfers: one year and the term.
        {u"N45"_s, u"year_description_ls"_s,
         [](int y) { return transferBehind(u"year_description_ls"_s, y); }},
        // Its own parentheses keep the OR inside the composed condition.
        {u"N42"_s, u"date_nomenclature"_s,
         [](int y) {
             return u"(date_nomenclature < "_s + QString::number(y - 4) + u" OR date_nomenclature IS NULL)"_s;
         }},
        {u"N43"_s, u"date_instruction"_s, [](int) { return u"date_instruction IS NULL"_s; }},
        {u"N36"_s, u"nextcheck"_s, [](int) { return u"nextcheck IS NOT NULL"_s; }},
        {u"N41"_s, u"nextcheck"_s, [](int) { return u"nextcheck IS NULL"_s; }},
    };
    return list;
}

const View* find(const QString& item)
{
    for (const View& v : views()) {
        if (v.item == item)
            return &v;
    }
    return nullptr;
}

bool isEmpty(const QVariant& v)
{
    switch (rt::storageClass(v)) {
    case rt::StorageClass::Null:
        return true;
    case rt::StorageClass::Text:
        return v.toString().isEmpty();
    default:
        return false;
    }
}

} // namespace

const QStringList& viewItems()
{
    static const QStringList items = [] {
        QStringList l;
        for (const View& v : views())
            l << v.item;
        return l;
    }();
    return items;
}

QString viewPart(const QString& item)
{
    const View* v = find(item);
    return v ? v->part : QString();
}

QString viewCondition(const QString& item, int year)
{
    const View* v = find(item);
    return v ? v->condition(year) : QString();
}

QColor nomenclatureColour()
{
    return QColor(221, 255, 221);
}

QColor descriptionColour()
{
    return QColor(255, 255, 223);
}

QColor transferColour()
{
    return QColor(255, 204, 204);
}

QColor overdueColour(const OverdueYears& y, int year)
{
    // The rules are tried from the last: the first that holds is the one
    // that would have been set last.
    const qlonglong term = rt::asInt(y.storeYears);
    const auto transferBehind = [&](const QVariant& v) {
        return !isEmpty(v) && rt::asInt(v) + term + 1 < year;
    };
    const auto olderThan = [&](const QVariant& v, int limit) { return !isEmpty(v) && rt::asInt(v) < limit; };
    if (transferBehind(y.transferLs) || transferBehind(y.movement))
        return transferColour();
    if (olderThan(y.descriptionLs, year - 3) || olderThan(y.description, year - 3))
        return descriptionColour();
    if (olderThan(y.nomenclature, year - 4))
        return nomenclatureColour();
    return {};
}

} // namespace views
