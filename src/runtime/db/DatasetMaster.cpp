// Master-detail links between datasets, and the data source that bound controls and details follow.

#include "runtime/db/Dataset.h"

#include "runtime/db/DatasetImpl.h"
#include "runtime/db/DatasetInternal.h"
#include "runtime/ui/ErrorDisplay.h"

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
    for (const auto& c : std::as_const(masterConnections))
        QObject::disconnect(c);
    masterConnections.clear();
    if (masterDataset) {
        QList<QPointer<Dataset>>& list = masterDataset->d->details;
        list.removeIf([this](const QPointer<Dataset>& p) { return !p || p == q; });
    }
    masterDataset = nullptr;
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
    masterConnections << QObject::connect(m, &Dataset::afterScroll, q, [this] { followMaster(false); });
    masterConnections << QObject::connect(m, &Dataset::afterPost, q, [this] { followMaster(false); });
    masterConnections << QObject::connect(m, &Dataset::reset, q, [this] { followMaster(true); });
    masterConnections << QObject::connect(m, &Dataset::rowChanged, q, [this](int row) {
        if (masterDataset && row == masterDataset->currentRow())
            followMaster(false);
    });
    masterConnections << QObject::connect(m, &QObject::destroyed, q, [this] {
        masterConnections.clear();
        masterDataset = nullptr;
    });
}

// Re-reads an open detail for the master's current row. Runs inside the
// master's signals, so errors go to the general error display here.
void Dataset::Impl::followMaster(bool force)
{
    if (!q->isOpen() || !q->master_ || !q->master_->isEnabled())
        return;
    if (!force && identical(masterValue(), linkValue))
        return;
    guarded([this] {
        settle();
        prepareDetails();
        run();
    });
}

void Dataset::setMasterSource(DataSource* master, const QString& masterColumn, const QString& detailColumn)
{
    if (master && master->dataset() == this)
        throw Error(u"A dataset cannot be its own master"_s);
    for (const auto& c : std::as_const(d->sourceConnections))
        disconnect(c);
    d->sourceConnections.clear();
    d->detachMasterDataset();
    master_ = master;
    d->masterColumn = masterColumn;
    d->detailColumn = detailColumn;
    if (master) {
        d->sourceConnections << connect(master, &DataSource::datasetChanged, this, [this] {
            guarded([this] {
                d->attachMasterDataset();
                d->followMaster(true);
            });
        });
        d->sourceConnections << connect(master, &DataSource::enabledChanged, this, [this](bool enabled) {
            if (enabled)
                d->followMaster(true);
        });
        d->attachMasterDataset();
    }
    if (isOpen()) {
        d->settle();
        d->prepareDetails();
        d->run();
    }
}

DataSource::DataSource(Dataset* dataset, QObject* parent) : QObject(parent), dataset_(dataset) {}

void DataSource::setDataset(Dataset* dataset)
{
    if (dataset == dataset_)
        return;
    dataset_ = dataset;
    Q_EMIT datasetChanged();
}

void DataSource::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Q_EMIT enabledChanged(enabled);
}

} // namespace rt
