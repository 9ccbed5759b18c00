#include "reports/branchlist/FormLabel.h"

#include "runtime/sqlite/Sqlite.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace reports {

namespace {

// The value as a whole number when it is exactly one (1, 1.0 or "1").
bool wholeNumber(const QVariant& value, qlonglong& out)
{
    bool ok = false;
    switch (rt::storageClass(value)) {
    case rt::StorageClass::Integer:
        out = value.toLongLong();
        return true;
    case rt::StorageClass::Real: {
        const double x = value.toDouble();
        if (!std::isfinite(x) || x != std::trunc(x) || std::fabs(x) > 1e15)
            return false;
        out = static_cast<qlonglong>(x);
        return true;
    }
    case rt::StorageClass::Text:
        out = value.toString().trimmed().toLongLong(&ok);
        return ok;
    default:
        return false;
    }
}

} // namespace

QString formOfReceiptLabel(const QVariant& value)
{
    if (rt::storageClass(value) == rt::StorageClass::Null)
        return u"-"_s;
    qlonglong n = -1;
    if (!wholeNumber(value, n))
        return u"?"_s;
    switch (n) {
    case 0:
        return u"-"_s;
    case 1:
        return u"1."_s;
    case 2:
        return u"2.1"_s;
    case 3:
        return u"2.2"_s;
    default:
        return u"?"_s;
    }
}

} // namespace reports
