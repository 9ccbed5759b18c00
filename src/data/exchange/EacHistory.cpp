#include "data/exchange/EacHistory.h"

#include "data/ChangeLog.h"
#include "runtime/sqlite/Sqlite.h"

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace exchange {

namespace {

// The labels an event names before it says how many more there are.
constexpr int MaxNamedParts = 6;

// The entries of one organisation stored at one moment by one user.
class Moment {
public:
    Moment(QString when, QString user) : when_(std::move(when)), user_(std::move(user)) {}

    bool sameAs(const QString& when, const QString& user) const { return when == when_ && user == user_; }

    void add(const QString& table, data::ChangeKind kind, const QString& field, const QString& label)
    {
        const bool own = table == u"organisations";
        if (own && kind == data::ChangeKind::Insert)
            created_ = true;
        else if (own && kind == data::ChangeKind::Delete)
            deleted_ = true;
        else if (kind == data::ChangeKind::Update)
            part(label.isEmpty() ? data::fieldLabel(table, field) : label);
        else
            part(data::tableTitle(table) +
                 (kind == data::ChangeKind::Insert ? u": добавлено"_s : u": удалено"_s));
    }

    // False when the logged time is not one (the event could not say when).
    bool toEvent(MaintenanceEvent& event) const
    {
        event.when = QDateTime::fromString(when_, u"yyyy-MM-dd HH:mm:ss"_s);
        if (!event.when.isValid())
            return false;
        event.agent = user_;
        QString parts = parts_.join(u", "_s);
        if (extra_ > 0)
            parts += u" и ещё %1"_s.arg(extra_);
        if (created_) {
            event.type = MaintenanceEvent::Created;
            event.description = u"Внесена в реестр"_s + (parts.isEmpty() ? QString() : u"; "_s + parts);
        } else if (deleted_) {
            event.type = MaintenanceEvent::Deleted;
            event.description = u"Удалена из реестра"_s;
        } else {
            event.type = MaintenanceEvent::Updated;
            event.description = u"Изменено: "_s + parts;
        }
        return true;
    }

private:
    void part(const QString& text)
    {
        if (parts_.contains(text))
            return;
        if (parts_.size() < MaxNamedParts)
            parts_ << text;
        else if (!extraNames_.contains(text)) {
            extraNames_ << text;
            ++extra_;
        }
    }

    QString when_;
    QString user_;
    bool created_ = false;
    bool deleted_ = false;
    QStringList parts_;
    QStringList extraNames_;
    int extra_ = 0;
};

// The newest events, and the creation before them when it is older.
QList<MaintenanceEvent> capped(QList<MaintenanceEvent> events, int newest)
{
    if (events.size() <= newest)
        return events;
    QList<MaintenanceEvent> kept;
    const qsizetype first = events.size() - newest;
    for (qsizetype i = 0; i < first; ++i)
        if (events[i].type == MaintenanceEvent::Created) {
            kept.append(events[i]);
            break;
        }
    kept.append(events.mid(first));
    return kept;
}

} // namespace

QHash<qlonglong, QList<MaintenanceEvent>> readMaintenanceHistory(rt::Connection& db, int newest)
{
    QHash<qlonglong, QList<MaintenanceEvent>> history;
    if (!data::hasChangeLog(db))
        return history;

    rt::Statement st = db.prepare(u"SELECT org_id, changed_at, user_name, table_name, kind, field, label "
                                  u"FROM change_log WHERE org_id IS NOT NULL ORDER BY org_id, id"_s);
    qlonglong org = 0;
    bool any = false;
    std::optional<Moment> moment;
    QList<MaintenanceEvent> events;
    const auto closeMoment = [&] {
        MaintenanceEvent event;
        if (moment && moment->toEvent(event))
            events.append(std::move(event));
        moment.reset();
    };
    const auto closeOrganisation = [&] {
        closeMoment();
        if (!events.isEmpty())
            history.insert(org, capped(std::move(events), newest));
        events.clear();
    };
    while (st.step()) {
        const qlonglong id = st.int64(0);
        if (!any || id != org) {
            if (any)
                closeOrganisation();
            org = id;
            any = true;
        }
        const QString when = st.text(1);
        const QString user = st.text(2);
        if (!moment || !moment->sameAs(when, user)) {
            closeMoment();
            moment.emplace(when, user);
        }
        moment->add(st.text(3), data::ChangeKind(st.int64(4)), st.text(5), st.text(6));
    }
    if (any)
        closeOrganisation();
    return history;
}

} // namespace exchange
