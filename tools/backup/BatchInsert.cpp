#include "BatchInsert.h"

#include "runtime/dump/TableReader.h"

using namespace Qt::Literals::StringLiterals;

namespace admin {

BatchInsert::BatchInsert(rt::Connection& db, const QString& table, const QStringList& columns)
    : db_(db), columns_(int(columns.size()))
{
    QStringList names, marks;
    for (const QString& c : columns) {
        names << rt::quotedSqlName(c);
        marks << u"?"_s;
    }
    head_ = u"INSERT INTO %1 (%2) VALUES "_s.arg(rt::quotedSqlName(table), names.join(u", "_s));
    marks_ = u'(' + marks.join(u", "_s) + u')';
    rows_.reserve(kRows);
}

rt::Statement BatchInsert::statementFor(int rows) const
{
    QString sql = head_;
    for (int r = 0; r < rows; ++r)
        sql += (r ? u", "_s : QString()) + marks_;
    return db_.prepare(sql);
}

void BatchInsert::send(rt::Statement& statement, int rows)
{
    statement.reset();
    int index = 1;
    for (int r = 0; r < rows; ++r) {
        for (const QVariant& value : rows_[size_t(r)])
            statement.bind(index++, value);
    }
    statement.exec();
}

void BatchInsert::add(std::vector<QVariant> row)
{
    rows_.push_back(std::move(row));
    if (int(rows_.size()) < kRows)
        return;
    if (!full_)
        full_.emplace(statementFor(kRows));
    send(*full_, kRows);
    rows_.clear();
}

void BatchInsert::flush()
{
    if (rows_.empty())
        return;
    rt::Statement rest = statementFor(int(rows_.size()));
    send(rest, int(rows_.size()));
    rows_.clear();
}

} // namespace admin
