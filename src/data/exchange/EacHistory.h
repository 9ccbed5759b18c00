// The organisations' changes the register's change log holds, as the
// maintenance events of their EAC-CPF records.
#pragma once

#include "data/exchange/EacRecord.h"

#include <QHash>
#include <QList>

namespace rt {
class Connection;
}

namespace exchange {

// The newest events a record keeps of its log; the one that created the
// organisation stays besides, first, when it is older than those.
inline constexpr int MaxLoggedEvents = 20;

// Every organisation's logged changes, oldest first, read in one pass over
// the log: one event per moment and user, however many fields that change
// stored. Empty when the register keeps no change log.
QHash<qlonglong, QList<MaintenanceEvent>> readMaintenanceHistory(rt::Connection& db,
                                                                 int newest = MaxLoggedEvents);

} // namespace exchange
