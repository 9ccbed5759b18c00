// Moving through a dataset's rows, finding rows by value (locate, lookup) and reading values.

#include "runtime/db/Dataset.h"

#include "runtime/db/DatasetImpl.h"
#include "runtime/db/DatasetInternal.h"

using namespace Qt::Literals::StringLiterals;

namespace rt {

using namespace dsdetail;

namespace {

QString cellText(const Cell& c)
{
    switch (c.type) {
    case rows::Int:
        return QString::number(c.i);
    case rows::Real:
        return QString::number(c.r, 'g', 15);
    case rows::Text:
    case rows::Blob:
        return QString::fromUtf8(c.p, c.len);
    default:
        return {};
    }
}

} // namespace

void Dataset::Impl::moveCurrent(int target, bool bof, bool eof)
{
    if (target == q->current_) {
        q->bof_ = bof;
        q->eof_ = eof;
        return;
    }
    prepareDetails();
    q->current_ = target;
    q->bof_ = bof;
    q->eof_ = eof;
    std::exception_ptr error;
    updateDetails(error, false);
    Q_EMIT q->afterScroll();
    raise(error);
}

bool Dataset::Impl::matches(const Cell& c, const QVariant& value, LocateOptions options,
                            const QString& needle) const
{
    if (storageClass(value) == StorageClass::Null)
        return c.type == rows::Null;
    if (c.type == rows::Null || c.type == rows::Blob)
        return false;
    const StorageClass vc = storageClass(value);
    if (!(options & PartialKey) && (vc == StorageClass::Integer || vc == StorageClass::Real) &&
        (c.type == rows::Int || c.type == rows::Real)) {
        if (c.type == rows::Int && vc == StorageClass::Integer)
            return c.i == value.toLongLong();
        const double x = c.type == rows::Int ? double(c.i) : c.r;
        return x == value.toDouble();
    }
    QString text = cellText(c);
    if (options & CaseInsensitive)
        text = text.toUpper();
    return (options & PartialKey) ? text.contains(needle) : text == needle;
}

int Dataset::Impl::find(int column, const QVariant& value, LocateOptions options) const
{
    QString needle = storedText(value);
    if (options & CaseInsensitive)
        needle = needle.toUpper();
    for (int r = 0; r < count(); ++r) {
        if (matches(cellAt(r, column), value, options, needle))
            return r;
    }
    return -1;
}

int Dataset::recordCount() const
{
    return d->total();
}

void Dataset::first()
{
    if (!isOpen())
        notOpen();
    d->settle();
    d->moveCurrent(isEmpty() ? -1 : 0, true, isEmpty());
}

void Dataset::next()
{
    if (!isOpen())
        notOpen();
    d->settle();
    if (isEmpty()) {
        eof_ = bof_ = true;
        return;
    }
    d->readTo(current_ + 1);
    if (current_ < recordCount() - 1)
        d->moveCurrent(current_ + 1, false, false);
    else
        d->moveCurrent(current_, false, true);
}

void Dataset::prior()
{
    if (!isOpen())
        notOpen();
    d->settle();
    if (isEmpty()) {
        eof_ = bof_ = true;
        return;
    }
    if (current_ > 0)
        d->moveCurrent(current_ - 1, false, false);
    else
        d->moveCurrent(0, true, false);
}

void Dataset::last()
{
    if (!isOpen())
        notOpen();
    d->settle();
    d->finishFetch();
    d->moveCurrent(recordCount() - 1, isEmpty(), true);
}

void Dataset::moveTo(int row)
{
    if (!isOpen())
        notOpen();
    if (row == current_)
        return;
    d->settle();
    if (isEmpty()) {
        eof_ = bof_ = true;
        return;
    }
    if (row >= 0)
        d->readTo(row);
    if (row < 0)
        d->moveCurrent(0, true, false);
    else if (row >= recordCount())
        d->moveCurrent(recordCount() - 1, false, true);
    else
        d->moveCurrent(row, false, false);
}

bool Dataset::locate(const QString& column, const QVariant& value, LocateOptions options)
{
    if (!isOpen())
        return false;
    const int c = d->columnOrThrow(column);
    d->settle();
    d->finishFetch();
    if (Impl::anyDeferred(d->rows, {c}))
        d->completeRows(d->rows, d->arena);
    const int row = d->find(c, value, options);
    if (row < 0)
        return false;
    d->moveCurrent(row, false, false);
    return true;
}

QVariant Dataset::lookup(const QString& keyColumn, const QVariant& keyValue,
                         const QString& resultColumn) const
{
    if (!isOpen())
        return {};
    const int k = d->columnOrThrow(keyColumn);
    const int r = d->columnOrThrow(resultColumn);
    d->finishFetch();
    if (Impl::anyDeferred(d->rows, {k}))
        d->completeRows(d->rows, d->arena);
    const int row = d->find(k, keyValue, NoOption);
    return row < 0 ? QVariant() : value(row, r);
}

QVariant Dataset::value(const QString& column) const
{
    return value(current_, columnIndex(column));
}

QVariant Dataset::value(int column) const
{
    return value(current_, column);
}

QVariant Dataset::value(int row, int column) const
{
    if (row >= d->count() && d->pending)
        d->readToQuietly(row);
    if (row < 0 || row >= d->count() || column < 0 || column >= d->columns())
        return {};
    const Cell c = d->cellAt(row, column);
    if (c.type != rows::Deferred)
        return rows::toVariant(c);
    d->completeShownRow(row); // (a row no longer stored has none: NULL)
    return rows::toVariant(d->cellAt(row, column));
}

} // namespace rt
