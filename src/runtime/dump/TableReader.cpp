#include "runtime/dump/TableReader.h"

using namespace Qt::Literals::StringLiterals;

namespace rt {

TableReader::TableReader(Connection& db, const QString& table, const QStringList& columns, bool keyOrder)
{
    QStringList names;
    for (const QString& c : columns)
        names << quotedSqlName(c);
    const QString select =
        u"SELECT %1 FROM %2"_s.arg(names.isEmpty() ? u"*"_s : names.join(u", "_s), quotedSqlName(table));
    const bool server = db.kind() == Connection::Kind::Server;
    QStringList key;
    if (server || keyOrder)
        key = db.primaryKey(table);
    QStringList quotedKey;
    for (const QString& c : key)
        quotedKey << quotedSqlName(c);
    const QString order = key.isEmpty() ? QString() : u" ORDER BY "_s + quotedKey.join(u", "_s);
    if (!server || key.size() != 1) {
        first_.emplace(db, select + order);
        return;
    }
    const QString limit = u" LIMIT %1"_s.arg(kPage);
    first_.emplace(db, select + order + limit);
    for (int c = 0; c < first_->columnCount(); ++c) {
        if (first_->columnName(c) == key.first())
            keyColumn_ = c;
    }
    if (keyColumn_ < 0) {
        first_.emplace(db, select + order);
        return;
    }
    next_.emplace(db, select + u" WHERE "_s + quotedKey.first() + u" > ?"_s + order + limit);
}

bool TableReader::step()
{
    Statement& page = onNext_ ? *next_ : *first_;
    if (page.step()) {
        if (keyColumn_ >= 0) {
            ++rowsInPage_;
            lastKey_ = page.value(keyColumn_);
        }
        return true;
    }
    if (keyColumn_ < 0 || rowsInPage_ < kPage)
        return false;
    // A full page: the next one starts after its last key.
    onNext_ = true;
    rowsInPage_ = 0;
    next_->reset();
    next_->bind(1, lastKey_);
    return step();
}

} // namespace rt
