#include "runtime/ui/HelpContext.h"

#include <QObject>
#include <QVariant>

namespace rt {

namespace {
constexpr const char* Property = "helpContext";
}

void setHelpContext(QObject* object, int context)
{
    object->setProperty(Property, context);
}

int helpContextOf(const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent()) {
        const QVariant v = o->property(Property);
        if (v.isValid() && v.toInt() != 0)
            return v.toInt();
    }
    return 0;
}

} // namespace rt

#include <QWidget>

namespace rt {

int windowHelpContextOf(const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent()) {
        const QVariant v = o->property(Property);
        if (v.isValid() && v.toInt() != 0)
            return v.toInt();
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow())
            break;
    }
    return 0;
}

} // namespace rt
