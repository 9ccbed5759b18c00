// Values: comparing them, writing them as cells and stored text, reading them as numbers and text.

#include "runtime/db/Dataset.h"

#include "runtime/db/DatasetInternal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace rt {

using namespace dsdetail;

namespace dsdetail {

// Whether two values are the same value of the same storage class.
bool identical(const QVariant& a, const QVariant& b)
{
    const StorageClass ca = storageClass(a);
    if (ca != storageClass(b))
        return false;
    return ca == StorageClass::Null || a == b;
}

// The text a value is written as (dates in the stored forms).
QString storedText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
    case QMetaType::QTime:
        return v.toTime().toString(u"hh:mm:ss"_s);
    default:
        return v.toString();
    }
}

// A value as a cell; bytes holds text or blob bytes the cell points at.
Cell cellOf(const QVariant& v, QByteArray& bytes)
{
    Cell c;
    switch (storageClass(v)) {
    case StorageClass::Null:
        break;
    case StorageClass::Integer:
        c.type = rows::Int;
        c.i = v.toLongLong();
        break;
    case StorageClass::Real:
        c.type = rows::Real;
        c.r = v.toDouble();
        if (std::isnan(c.r))
            c.type = rows::Null; // the engine stores NaN as NULL
        break;
    case StorageClass::Text:
        bytes = storedText(v).toUtf8();
        c.type = rows::Text;
        c.p = bytes.constData();
        c.len = bytes.size();
        break;
    case StorageClass::Blob:
        bytes = v.toByteArray();
        c.type = rows::Blob;
        c.p = bytes.constData();
        c.len = bytes.size();
        break;
    }
    return c;
}

} // namespace dsdetail

qlonglong asInt(const QVariant& v)
{
    switch (storageClass(v)) {
    case StorageClass::Integer:
        return v.toLongLong();
    case StorageClass::Real: {
        const double x = v.toDouble();
        return std::isfinite(x) ? qlonglong(std::llround(x)) : 0;
    }
    case StorageClass::Text: {
        const QString s = storedText(v).trimmed();
        bool ok = false;
        const qlonglong i = s.toLongLong(&ok);
        if (ok)
            return i;
        const double x = s.toDouble(&ok);
        return ok && std::isfinite(x) ? qlonglong(std::llround(x)) : 0;
    }
    default:
        return 0;
    }
}

double asDouble(const QVariant& v)
{
    switch (storageClass(v)) {
    case StorageClass::Integer:
        return double(v.toLongLong());
    case StorageClass::Real:
        return v.toDouble();
    case StorageClass::Text: {
        bool ok = false;
        const double x = storedText(v).trimmed().toDouble(&ok);
        return ok ? x : 0.0;
    }
    default:
        return 0.0;
    }
}

QString asText(const QVariant& v)
{
    switch (storageClass(v)) {
    case StorageClass::Null:
        return {};
    case StorageClass::Integer:
        return QString::number(v.toLongLong());
    case StorageClass::Real:
        return QString::number(v.toDouble(), 'g', 15);
    case StorageClass::Blob:
        return QString::fromUtf8(v.toByteArray());
    case StorageClass::Text:
        return storedText(v);
    }
    return {};
}

} // namespace rt
