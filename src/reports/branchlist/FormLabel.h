#pragma once

#include <QString>
#include <QVariant>

namespace reports {

// The short label of a form of receipt as the list by branches prints it:
// "-" for none (0 or empty), "1.", "2.1", "2.2" for the three forms, and "?"
// for any other stored value (the card cannot set one).
QString formOfReceiptLabel(const QVariant& value);

} // namespace reports
