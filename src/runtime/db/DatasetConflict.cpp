// Writing a row where several programs share the database: the guarded
// UPDATE, the conflict it may meet and settling it, reading a row afresh.

#include "runtime/db/Dataset.h"

#include "runtime/db/DatasetImpl.h"
#include "runtime/db/DatasetInternal.h"
#include "runtime/db/SqlText.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace rt {

using namespace dsdetail;

const quint32* Dataset::Impl::withCells(const quint32* block, const QList<QPair<int, QVariant>>& cells)
{
    const int n = columns();
    std::vector<Cell> all(static_cast<size_t>(n));
    std::vector<QByteArray> bytes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        all[size_t(i)] = rows::cell(block, n, i);
    for (const auto& [column, value] : cells)
        all[size_t(column)] = cellOf(value, bytes[size_t(column)]);
    qsizetype payload = 0;
    for (const Cell& c : all)
        payload += rows::payloadSize(c);
    return rows::encode(arena, all.data(), n, payload);
}

QString Dataset::Impl::subject() const
{
    return subjectHandler ? subjectHandler() : QString();
}

void Dataset::Impl::deletedMeanwhile(bool inDelete)
{
    throw RowConflictError(q, subject(), true, {}, inDelete);
}

// The row is stored only where every changed column still holds the value
// read: the standard SQL null-safe comparison, so an empty value read is
// matched too. Zero rows changed means another program was first; the
// stored values then tell which columns it changed. One it changed to this
// program's own value is taken as read and the UPDATE is tried again.
void Dataset::Impl::updateGuarded(const QList<int>& cols, const QVariant& keyValue)
{
    Connection& c = *q->connection_;
    const int n = columns();
    const QString table = writeTable();
    QStringList sets;
    QStringList guards{quotedSqlName(q->keyColumn_) + u" = ?"_s};
    QStringList names;
    for (int i : cols) {
        sets << quotedSqlName(this->names[i]) + u" = ?"_s;
        guards << quotedSqlName(this->names[i]) + u" IS NOT DISTINCT FROM ?"_s;
        names << quotedSqlName(this->names[i]);
    }
    Statement update(c, u"UPDATE "_s + quotedSqlName(table) + u" SET "_s + sets.join(u", "_s) + u" WHERE "_s +
                            guards.join(u" AND "_s));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const quint32* data = rows[size_t(q->current_)].data;
        int p = 1;
        for (int i : cols)
            update.bind(p++, rows::toVariant(rows::cell(data, n, i)));
        update.bind(p++, keyValue);
        for (int i : cols)
            update.bind(p++, rows::toVariant(rows::cell(original, n, i)));
        update.exec();
        update.reset();
        if (c.changes() > 0)
            return;

        Statement read(c, u"SELECT "_s + names.join(u", "_s) + u" FROM "_s + quotedSqlName(table) +
                              u" WHERE "_s + quotedSqlName(q->keyColumn_) + u" = ?"_s);
        read.bind(1, keyValue);
        if (!read.step())
            deletedMeanwhile();
        QList<ConflictField> fields;
        QList<QPair<int, QVariant>> agreed;
        for (int k = 0; k < cols.size(); ++k) {
            const int i = cols[k];
            const QVariant stored = read.value(k);
            const QVariant mine = rows::toVariant(rows::cell(data, n, i));
            if (identical(stored, rows::toVariant(rows::cell(original, n, i))))
                continue;
            if (identical(stored, mine))
                agreed << qMakePair(i, stored);
            else
                fields << ConflictField{this->names[i], q->columnLabel(this->names[i]), stored, mine};
        }
        if (!fields.isEmpty())
            throw RowConflictError(q, subject(), false, fields);
        // Only columns the other program set as this one does (or it put a
        // value back meanwhile): the row read now is the one to guard on.
        if (!agreed.isEmpty())
            original = withCells(original, agreed);
    }
    throw DbError(u"Запись не найдена или изменена другим пользователем"_s);
}

void Dataset::keepMine(const RowConflictError& conflict)
{
    if (state_ != DatasetState::Edit)
        return;
    QList<QPair<int, QVariant>> stored;
    for (const ConflictField& f : conflict.fields()) {
        const int i = columnIndex(f.column);
        if (i >= 0)
            stored << qMakePair(i, f.stored);
    }
    d->original = d->withCells(d->original, stored);
}

void Dataset::takeStored(const RowConflictError& conflict)
{
    if (state_ != DatasetState::Edit)
        return;
    QList<QPair<int, QVariant>> stored;
    for (const ConflictField& f : conflict.fields()) {
        const int i = columnIndex(f.column);
        if (i < 0)
            continue;
        stored << qMakePair(i, f.stored);
        d->changed[size_t(i)] = false;
    }
    d->original = d->withCells(d->original, stored);
    d->rows[size_t(current_)].data = d->withCells(d->rows[size_t(current_)].data, stored);
    modified_ = std::find(d->changed.begin(), d->changed.end(), true) != d->changed.end();
    std::exception_ptr detailError;
    d->updateDetails(detailError, false);
    Q_EMIT rowChanged(current_);
    raise(detailError);
}

void Dataset::saveAsNew()
{
    if (state_ != DatasetState::Edit)
        return;
    d->original = nullptr;
    d->changed.assign(size_t(d->columns()), false);
    d->returnRow = current_;
    modified_ = true;
    state_ = DatasetState::Insert;
    Q_EMIT stateChanged(state_);
}

bool Dataset::isColumnChanged(const QString& column) const
{
    const int i = columnIndex(column);
    if (i < 0)
        return false;
    if (state_ == DatasetState::Edit)
        return d->changed[size_t(i)];
    if (state_ == DatasetState::Insert)
        return d->cellAt(current_, i).type != rows::Null;
    return false;
}

bool Dataset::rereadCurrentRow()
{
    if (!isOpen())
        notOpen();
    if (isEditing() || current_ < 0)
        return true;
    const int key = d->keyIndexOrThrow();
    const QVariant keyValue = value(key);
    const int n = d->columns();
    Statement st(*connection_, u"SELECT * FROM ("_s + sqltext::stripped(sql_) + u"\n) AS rows_read WHERE "_s +
                                   quotedSqlName(keyColumn_) + u" = ?"_s);
    st.bind(1, keyValue);
    if (!st.step())
        return false;
    if (st.columnCount() != n)
        columnsChanged();
    QList<QPair<int, QVariant>> cells;
    for (int i = 0; i < n; ++i)
        cells << qMakePair(i, st.value(i));
    d->rows[size_t(current_)].data = d->withCells(d->rows[size_t(current_)].data, cells);
    std::exception_ptr detailError;
    d->updateDetails(detailError, true);
    Q_EMIT rowChanged(current_);
    raise(detailError);
    return true;
}

void Dataset::setColumnLabel(const QString& column, const QString& label)
{
    d->labels.insert(column, label);
}

QString Dataset::columnLabel(const QString& column) const
{
    return d->labels.value(column, column);
}

void Dataset::setRowSubjectHandler(std::function<QString()> handler)
{
    d->subjectHandler = std::move(handler);
}

void Dataset::setBeforeWriteHandler(std::function<void()> handler)
{
    d->beforeWriteHandler = std::move(handler);
}

} // namespace rt
