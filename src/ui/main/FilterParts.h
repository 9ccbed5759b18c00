#pragma once

#include <QString>
#include <QStringList>

// The main window's filter parts: an ordered list of named SQL conditions,
// one per source (the tree, the drop-downs, the search box, the storage panel,
// the control views). Each entry is name + "#" + condition; the conditions
// joined with " AND " in list order form the list's condition.
class FilterPartList {
public:
    // An empty suffix removes the part (nothing happens when it is not set).
    // Otherwise the part's condition becomes name + suffix: an existing part
    // is replaced in place, a new one is appended at the end.
    void set(const QString& name, const QString& suffix);
    // Sets a part whose condition does not begin with its name (an empty
    // condition removes it), in the same place rules as set().
    void setCondition(const QString& name, const QString& condition);
    void remove(const QString& name);
    void clear() { entries_.clear(); }

    // The conditions in list order joined with " AND "; empty when no part is set.
    QString compose() const;

    bool isEmpty() const { return entries_.isEmpty(); }
    qsizetype size() const { return entries_.size(); }
    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    // The condition of a part; empty when it is not set.
    QString condition(const QString& name) const;
    // The entries as name#condition texts.
    const QStringList& entries() const { return entries_; }

private:
    qsizetype indexOf(const QString& name) const;

    QStringList entries_;
};

// The most characters the search box takes: more than any name has, and few
// enough that the pattern stays far below the engine's limit on LIKE
// patterns (50,000 bytes, which 25,000 Cyrillic letters reach).
inline constexpr int SearchTextLimit = 1000;
