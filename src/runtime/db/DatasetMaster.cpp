// Master-detail links between datasets, and the data source that bound controls and details follow.
//
// A master brings its details up to date by calling them, not through its
// signals: an error of a detail's re-query is raised to whoever moved the
// master's row, once the master's own operation is complete.

#include "runtime/db/Dataset.h"

#include "runtime/db/DatasetImpl.h"
#include "runtime/db/DatasetInternal.h"

using namespace Qt::Literals::StringLiterals;

namespace rt {

using namespace dsdetail;

QVariant Dataset::Impl::masterValue() const
{
    if (!q->master_)
        return {};
    const Dataset* m = q->master_->dataset();
    if (!m || !m->isOpen() || m->currentRow() < 0)
        return {};
    return m->value(masterColumn);
}

// Open details that follow this dataset settle their own pending rows
// before this dataset's current row changes (raises when one cannot post).
void Dataset::Impl::prepareDetails()
{
    const QList<QPointer<Dataset>> list = details;
    for (const QPointer<Dataset>& p : list) {
        Dataset* dt = p;
        if (!dt || !dt->isOpen() || !dt->master_ || !dt->master_->isEnabled() || dt->master_->dataset() != q)
            continue;
        dt->d->settle();
    }
}

void Dataset::Impl::detachMasterDataset()
{
    if (masterDataset) {
        QList<QPointer<Dataset>>& list = masterDataset->d->details;
        list.removeIf([this](const QPointer<Dataset>& p) { return !p || p == q; });
    }
    masterDataset = nullptr;
}

void Dataset::Impl::leaveMasterSource()
{
    if (q->master_)
        q->master_->followers_.removeIf([this](const QPointer<Dataset>& p) { return !p || p == q; });
    detachMasterDataset();
}

void Dataset::Impl::attachMasterDataset()
{
    detachMasterDataset();
    Dataset* m = q->master_ ? q->master_->dataset() : nullptr;
    if (!m)
        return;
    if (m == q)
        throw Error(u"A dataset cannot be its own master"_s);
    masterDataset = m;
    m->d->details.append(QPointer<Dataset>(q));
}

// Re-reads an open detail for the master's current row. The master calls it
// directly (not through its signals), so an error reaches the master's caller.
void Dataset::Impl::followMaster(bool force)
{
    if (!q->isOpen() || !q->master_ || !q->master_->isEnabled())
        return;
    if (!force && identical(masterValue(), linkValue))
        return;
    settle();
    prepareDetails();
    raise(run());
}

void Dataset::Impl::updateDetails(std::exception_ptr& error, bool force) noexcept
{
    const QList<QPointer<Dataset>> list = details;
    for (const QPointer<Dataset>& p : list) {
        Dataset* dt = p;
        if (!dt || dt->d->masterDataset != q)
            continue;
        keepFirstError(error, [&] { dt->d->followMaster(force); });
    }
}

void Dataset::Impl::runHandler(const std::function<void()>& handler, std::exception_ptr& error) noexcept
{
    if (handler)
        keepFirstError(error, handler);
}

std::exception_ptr Dataset::Impl::followSource(QList<QPointer<Dataset>> followers, bool attach) noexcept
{
    std::exception_ptr error;
    for (const QPointer<Dataset>& p : followers) {
        if (!p)
            continue;
        keepFirstError(error, [&] {
            if (attach)
                p->d->attachMasterDataset();
            p->d->followMaster(true);
        });
    }
    return error;
}

void Dataset::setNewRecordHandler(std::function<void()> handler)
{
    d->newRecordHandler = std::move(handler);
}

void Dataset::setAfterPostHandler(std::function<void()> handler)
{
    d->afterPostHandler = std::move(handler);
}

void Dataset::setMasterSource(DataSource* master, const QString& masterColumn, const QString& detailColumn)
{
    if (master && master->dataset() == this)
        throw Error(u"A dataset cannot be its own master"_s);
    d->leaveMasterSource();
    master_ = master;
    d->masterColumn = masterColumn;
    d->detailColumn = detailColumn;
    if (master) {
        master->followers_.append(QPointer<Dataset>(this));
        d->attachMasterDataset();
    }
    if (isOpen()) {
        d->settle();
        d->prepareDetails();
        raise(d->run());
    }
}

DataSource::DataSource(Dataset* dataset, QObject* parent) : QObject(parent), dataset_(dataset) {}

// The details that follow this source are brought up to date directly, before
// the signal; the first of their errors is raised once the signal has gone out.
void DataSource::setDataset(Dataset* dataset)
{
    if (dataset == dataset_)
        return;
    dataset_ = dataset;
    const std::exception_ptr error = Dataset::Impl::followSource(followers_, true);
    Q_EMIT datasetChanged();
    raise(error);
}

void DataSource::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    const std::exception_ptr error = enabled ? Dataset::Impl::followSource(followers_, false) : nullptr;
    Q_EMIT enabledChanged(enabled);
    raise(error);
}

} // namespace rt
