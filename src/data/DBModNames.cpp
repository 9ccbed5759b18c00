// The data module's look-ups by name: organisations already named as a new
// or renamed one, and the former names a search found an organisation by.
#include "data/DBModUnit.h"

#include "data/NameRules.h"

#include <QDate>
#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// A stored date (yyyy-mm-dd, possibly with a time) as the program shows
// dates; any other text as it is.
QString shownDate(const QString& stored)
{
    const QDate d = QDate::fromString(stored.left(10), u"yyyy-MM-dd"_s);
    return d.isValid() ? d.toString(u"dd.MM.yyyy"_s) : stored.trimmed();
}

QString withDates(const QString& name, const QString& from, const QString& to)
{
    QStringList dates;
    if (!from.trimmed().isEmpty())
        dates << u"с "_s + shownDate(from);
    if (!to.trimmed().isEmpty())
        dates << u"по "_s + shownDate(to);
    return dates.isEmpty() ? name : name + u" ("_s + dates.join(u' ') + u')';
}

} // namespace

QList<TDBModData::SameName> TDBModData::FindSameNames(const QString& name, const QVariant& exceptId,
                                                      int limit)
{
    const QString key = data::nameKey(name);
    if (key.isEmpty() || limit <= 0)
        return {};
    const QString fn = data::NameKeyFunction;
    rt::Statement st(myServer, u"SELECT id, code, shortname, NULL FROM organisations "
                               u"WHERE %1(shortname) = ?1 AND id IS DISTINCT FROM ?2 "
                               u"UNION ALL "
                               u"SELECT o.id, o.code, o.shortname, n.fullname FROM names n "
                               u"JOIN organisations o ON o.id = n.org_id "
                               u"WHERE %1(n.fullname) = ?1 AND o.id IS DISTINCT FROM ?2"_s.arg(fn));
    st.bind(1, key);
    st.bind(2, exceptId.isValid() ? exceptId : QVariant());
    QList<SameName> found;
    QSet<qlonglong> seen;
    while (found.size() < limit && st.step()) {
        const qlonglong id = st.int64(0);
        if (seen.contains(id))
            continue;
        seen.insert(id);
        found.append({id, st.text(1), st.text(2), st.text(3)});
    }
    return found;
}

QList<TDBModData::SameName> TDBModData::SameNamesBeforePost(const QString& name)
{
    if (!myOrgs->isOpen() || !myOrgs->isEditing())
        return {};
    const QVariant id = myOrgs->value(u"id"_s);
    if (rt::storageClass(id) != rt::StorageClass::Null) {
        rt::Statement stored(myServer, u"SELECT shortname FROM organisations WHERE id = ?1"_s);
        stored.bind(1, id);
        if (stored.step() && stored.text(0) == name)
            return {};
    }
    return FindSameNames(name, id);
}

QStringList TDBModData::FormerNamesFound(const QString& searchText)
{
    if (!myOrgs->isOpen() || myOrgs->currentRow() < 0)
        return {};
    const QString current = data::foldName(rt::asText(myOrgs->value(u"shortname"_s)));
    QStringList missing;
    for (const QString& word : data::searchWords(searchText))
        if (!current.contains(word))
            missing << word;
    if (missing.isEmpty())
        return {};
    // In the order they were held; one without a start date first, on a
    // server as on a file.
    rt::Statement st(myServer, u"SELECT fullname, date_s, date_e FROM names WHERE org_id = ?1 "
                               u"ORDER BY CASE WHEN date_s IS NULL THEN 0 ELSE 1 END, date_s, id"_s);
    st.bind(1, myOrgs->value(u"id"_s));
    QStringList found;
    while (st.step()) {
        const QString former = st.text(0);
        const QString folded = data::foldName(former);
        if (std::any_of(missing.cbegin(), missing.cend(),
                        [&](const QString& w) { return folded.contains(w); }))
            found << withDates(former, st.text(1), st.text(2));
    }
    return found;
}
