// Row states and writing rows back: edit, append, post, cancel, delete (the UPDATE, INSERT, DELETE).

#include "runtime/db/Dataset.h"

#include "runtime/db/DatasetImpl.h"
#include "runtime/db/DatasetInternal.h"

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace rt {

using namespace dsdetail;

QString Dataset::Impl::writeTable() const
{
    const QString t = q->tableName();
    if (t.isEmpty())
        throw Error(u"No table to write to in the query: %1"_s.arg(q->sql_));
    return t;
}

int Dataset::Impl::keyIndexOrThrow() const
{
    const int k = q->columnIndex(q->keyColumn_);
    if (k < 0)
        throw Error(u"Key field '%1' not found"_s.arg(q->keyColumn_));
    return k;
}

// Before moving or re-reading: a changed pending row is posted, an
// unchanged new one dropped, an unchanged edit ends.
void Dataset::Impl::settle()
{
    switch (q->state_) {
    case DatasetState::Edit:
        if (q->modified_) {
            q->post();
        } else {
            endEdit();
            Q_EMIT q->stateChanged(q->state_);
        }
        break;
    case DatasetState::Insert:
        if (q->modified_)
            q->post();
        else
            dropNewRow();
        break;
    default:
        break;
    }
}

void Dataset::Impl::endEdit()
{
    original = nullptr;
    changed.clear();
    returnRow = -1;
    q->modified_ = false;
    q->state_ = DatasetState::Browse;
}

void Dataset::Impl::dropNewRow()
{
    const int row = q->current_;
    int back = returnRow;
    Q_EMIT q->rowAboutToBeRemoved(row);
    rows.erase(rows.begin() + row);
    if (back < 0 || back >= count())
        back = count() - 1;
    q->current_ = back;
    q->eof_ = q->bof_ = rows.empty();
    endEdit();
    Q_EMIT q->rowRemoved(row);
    Q_EMIT q->stateChanged(q->state_);
    std::exception_ptr error;
    updateDetails(error, false);
    Q_EMIT q->afterScroll();
    raise(error);
}

// Replaces one value of the current row by building a new block.
void Dataset::Impl::writeCell(int column, const QVariant& value)
{
    const int n = columns();
    const quint32* old = rows[size_t(q->current_)].data;
    std::vector<Cell> cells(static_cast<size_t>(n));
    qsizetype payload = 0;
    QByteArray bytes;
    for (int i = 0; i < n; ++i) {
        cells[size_t(i)] = i == column ? cellOf(value, bytes) : rows::cell(old, n, i);
        payload += rows::payloadSize(cells[size_t(i)]);
    }
    rows[size_t(q->current_)].data = rows::encode(arena, cells.data(), n, payload);
}

void Dataset::setValue(const QString& column, const QVariant& value)
{
    if (!isOpen())
        notOpen();
    setValue(d->columnOrThrow(column), value);
}

void Dataset::setValue(int column, const QVariant& value)
{
    if (!isOpen())
        notOpen();
    if (column < 0 || column >= d->columns())
        throw Error(u"Field number %1 not found"_s.arg(column));
    edit();
    d->writeCell(column, value);
    if (state_ == DatasetState::Edit)
        d->changed[size_t(column)] = true;
    if (d->inNewRecord == 0)
        modified_ = true;
    std::exception_ptr detailError;
    d->updateDetails(detailError, false);
    Q_EMIT rowChanged(current_);
    raise(detailError);
}

void Dataset::edit()
{
    if (!isOpen())
        notOpen();
    if (isEditing())
        return;
    // The row written is not read again by the rest of the run.
    d->finishFetch();
    if (isEmpty()) {
        // Editing an empty dataset starts a new row, as typing into a bound
        // control of an empty list does.
        append();
        return;
    }
    // A post guards its columns on the values read, and the change log
    // notes every column's value before: the row is read whole.
    d->completeShownRow(current_);
    d->original = d->rows[size_t(current_)].data;
    d->changed.assign(size_t(d->columns()), false);
    modified_ = false;
    state_ = DatasetState::Edit;
    Q_EMIT stateChanged(state_);
}

void Dataset::append()
{
    if (!isOpen())
        notOpen();
    // A detail row always belongs to a stored master row: under a master row
    // without its key (a new one not posted yet, or none) nothing is appended.
    if (d->hasLink() && storageClass(d->masterValue()) == StorageClass::Null)
        throw Error(u"Операция невозможна: основная запись не сохранена"_s);
    d->settle();
    d->finishFetch(); // a new row comes after every row read
    d->prepareDetails();
    const int n = d->columns();
    std::vector<Cell> cells(static_cast<size_t>(n));
    QByteArray linkBytes;
    if (d->hasLink()) {
        const int c = columnIndex(d->detailColumn);
        if (c >= 0)
            cells[size_t(c)] = cellOf(d->masterValue(), linkBytes);
    }
    qsizetype payload = 0;
    for (const Cell& c : cells)
        payload += rows::payloadSize(c);
    const quint32* block = rows::encode(d->arena, cells.data(), n, payload);

    const int row = recordCount();
    Q_EMIT rowAboutToBeInserted(row);
    d->rows.push_back({block, d->nextSeq++});
    d->returnRow = current_;
    d->original = nullptr;
    d->changed.assign(size_t(n), false);
    current_ = row;
    eof_ = bof_ = false;
    modified_ = false;
    state_ = DatasetState::Insert;
    Q_EMIT rowInserted(row);
    Q_EMIT stateChanged(state_);
    std::exception_ptr error;
    {
        // Values the handler sets are defaults: a new row left alone by the
        // user is still unchanged and is dropped when the user moves away.
        ++d->inNewRecord;
        struct Leave {
            int& n;
            ~Leave() { --n; }
        } leave{d->inNewRecord};
        Impl::runHandler(d->newRecordHandler, error);
        Q_EMIT newRecord();
    }
    d->updateDetails(error, false);
    Q_EMIT afterScroll();
    raise(error);
}

void Dataset::post()
{
    if (!isEditing())
        return;
    Connection& c = *connection_;
    // A handler that numbers the row reads what others stored: it and the
    // write hold the write lock together (unless a caller's transaction
    // already holds it).
    // An observer stores its own rows with this one: one transaction too.
    std::optional<Transaction> writing;
    if ((d->beforeWriteHandler || d->writeObserver) && !c.inTransaction())
        writing.emplace(c, Transaction::Write);
    if (d->beforeWriteHandler)
        d->beforeWriteHandler();
    const int n = d->columns();
    const int row = current_;
    if (state_ == DatasetState::Edit) {
        QList<int> cols;
        for (int i = 0; i < n; ++i) {
            if (d->changed[size_t(i)])
                cols << i;
        }
        if (!cols.isEmpty()) {
            const int key = d->keyIndexOrThrow();
            const QVariant keyValue = rows::toVariant(rows::cell(d->original, n, key));
            if (!keyValue.isValid())
                throw DbError(u"Запись не найдена или изменена другим пользователем"_s);
            d->updateGuarded(cols, keyValue);
            d->tellObserver(RowWrite::Kind::Update, keyValue, d->original, d->rows[size_t(row)].data, cols);
        }
        if (writing)
            writing->commit();
        d->endEdit();
        std::exception_ptr error;
        Q_EMIT stateChanged(state_);
        Impl::runHandler(d->afterPostHandler, error);
        d->updateDetails(error, false);
        Q_EMIT afterPost();
        raise(error);
        return;
    }

    // Insert.
    const quint32* data = d->rows[size_t(row)].data;
    const QString table = d->writeTable();
    QList<int> cols;
    for (int i = 0; i < n; ++i) {
        const quint8 type = rows::cell(data, n, i).type;
        if (type != rows::Null && type != rows::Deferred) // (a row saved anew that was no longer stored)
            cols << i;
    }
    QString sql = u"INSERT INTO "_s + quotedSqlName(table);
    if (cols.isEmpty()) {
        sql += u" DEFAULT VALUES"_s;
    } else {
        QStringList names;
        QStringList marks;
        for (int i : std::as_const(cols)) {
            names << quotedSqlName(d->names[i]);
            marks << u"?"_s;
        }
        sql += u" ("_s + names.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u")"_s;
    }
    Statement st(c, sql);
    int p = 1;
    for (int i : std::as_const(cols))
        st.bind(p++, rows::toVariant(rows::cell(data, n, i)));
    st.exec();
    // The engine is asked for the new key only when it gave one: a server
    // knows none in a session whose inserts all came with their keys.
    const int key = columnIndex(keyColumn_);
    const bool keyRead = key >= 0 && rows::cell(data, n, key).type == rows::Null;
    const qlonglong newKey = keyRead ? c.lastInsertRowId() : 0;
    if (d->writeObserver) {
        const QVariant keyValue = keyRead   ? QVariant(newKey)
                                  : key < 0 ? QVariant()
                                            : rows::toVariant(rows::cell(data, n, key));
        const quint32* stored = keyRead ? d->withCells(data, {qMakePair(key, QVariant(newKey))}) : data;
        d->tellObserver(RowWrite::Kind::Insert, keyValue, nullptr, stored, cols);
    }
    if (writing)
        writing->commit();
    if (keyRead)
        d->writeCell(key, QVariant(newKey));
    d->endEdit();
    std::exception_ptr error;
    if (keyRead) {
        d->updateDetails(error, false);
        Q_EMIT rowChanged(row);
    }
    Q_EMIT stateChanged(state_);
    Impl::runHandler(d->afterPostHandler, error);
    d->updateDetails(error, false);
    Q_EMIT afterPost();
    raise(error);
}

QVariantList Dataset::Impl::rowValues(const quint32* block) const
{
    QVariantList values;
    if (!block)
        return values;
    const int n = columns();
    values.reserve(n);
    for (int i = 0; i < n; ++i)
        values << rows::toVariant(rows::cell(block, n, i));
    return values;
}

void Dataset::Impl::tellObserver(RowWrite::Kind kind, const QVariant& key, const quint32* before,
                                 const quint32* after, QList<int> written)
{
    if (!writeObserver)
        return;
    RowWrite w;
    w.kind = kind;
    w.table = writeTable();
    w.key = key;
    w.columns = names;
    w.before = rowValues(before);
    w.after = rowValues(after);
    w.written = std::move(written);
    writeObserver->rowWritten(*q->connection_, *q, w);
}

void Dataset::setWriteObserver(RowWriteObserver* observer)
{
    d->writeObserver = observer;
}

void Dataset::cancel()
{
    if (state_ == DatasetState::Insert) {
        d->dropNewRow();
        return;
    }
    if (state_ != DatasetState::Edit)
        return;
    const bool wasModified = modified_;
    d->rows[size_t(current_)].data = d->original;
    d->endEdit();
    std::exception_ptr detailError;
    if (wasModified) {
        d->updateDetails(detailError, false);
        Q_EMIT rowChanged(current_);
    }
    Q_EMIT stateChanged(state_);
    raise(detailError);
}

void Dataset::deleteRecord()
{
    if (!isOpen())
        notOpen();
    if (state_ == DatasetState::Insert) {
        d->dropNewRow();
        return;
    }
    if (isEmpty())
        throw Error(u"Операция невозможна: набор данных пуст"_s);
    d->finishFetch();
    d->prepareDetails();
    const int n = d->columns();
    const int row = current_;
    if (d->writeObserver && state_ != DatasetState::Edit) // it is told every column's value
        d->completeShownRow(row);
    const quint32* data = state_ == DatasetState::Edit ? d->original : d->rows[size_t(row)].data;
    const QString table = d->writeTable();
    const int key = d->keyIndexOrThrow();
    const QVariant keyValue = rows::toVariant(rows::cell(data, n, key));
    if (!keyValue.isValid())
        throw DbError(u"Запись не найдена или изменена другим пользователем"_s);
    std::optional<Transaction> writing;
    if (d->writeObserver && !connection_->inTransaction())
        writing.emplace(*connection_, Transaction::Write);
    Statement st(*connection_, u"DELETE FROM "_s + quotedSqlName(table) + u" WHERE "_s +
                                   quotedSqlName(keyColumn_) + u" = ?"_s);
    st.bind(1, keyValue);
    st.exec();
    if (connection_->changes() == 0)
        d->deletedMeanwhile(true);
    if (d->writeObserver) {
        QList<int> all;
        for (int i = 0; i < n; ++i)
            all << i;
        d->tellObserver(RowWrite::Kind::Delete, keyValue, data, nullptr, all);
    }
    if (writing)
        writing->commit();

    const bool wasEditing = state_ == DatasetState::Edit;
    Q_EMIT rowAboutToBeRemoved(row);
    d->rows.erase(d->rows.begin() + row);
    d->endEdit();
    current_ = row < recordCount() ? row : recordCount() - 1;
    eof_ = bof_ = isEmpty();
    Q_EMIT rowRemoved(row);
    if (wasEditing)
        Q_EMIT stateChanged(state_);
    Q_EMIT afterDelete();
    std::exception_ptr detailError;
    d->updateDetails(detailError, false);
    Q_EMIT afterScroll();
    raise(detailError);
}

} // namespace rt
