#include "ui/main/FilterParts.h"

using namespace Qt::Literals::StringLiterals;

qsizetype FilterPartList::indexOf(const QString& name) const
{
    const QString prefix = name + u'#';
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_.at(i).startsWith(prefix))
            return i;
    }
    return -1;
}

void FilterPartList::set(const QString& name, const QString& suffix)
{
    setCondition(name, suffix.isEmpty() ? QString() : name + suffix);
}

void FilterPartList::setCondition(const QString& name, const QString& condition)
{
    if (condition.isEmpty()) {
        remove(name);
        return;
    }
    const QString entry = name + u'#' + condition;
    const qsizetype i = indexOf(name);
    if (i >= 0)
        entries_[i] = entry;
    else
        entries_.append(entry);
}

void FilterPartList::remove(const QString& name)
{
    const qsizetype i = indexOf(name);
    if (i >= 0)
        entries_.removeAt(i);
}

QString FilterPartList::condition(const QString& name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? QString() : entries_.at(i).mid(name.size() + 1);
}

QString FilterPartList::compose() const
{
    QStringList conditions;
    conditions.reserve(entries_.size());
    // Names never hold "#", so the condition starts after the first one.
    for (const QString& entry : entries_)
        conditions << entry.mid(entry.indexOf(u'#') + 1);
    return conditions.join(u" AND "_s);
}
