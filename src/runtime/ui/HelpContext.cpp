#include "runtime/ui/HelpContext.h"

#include <QObject>
#include <QVariant>
#include <QWidget>

namespace rt {

namespace {
constexpr const char* Property = "helpContext";

// The nearest number up the parent chain; with stopAtWindow the chain ends
// at the object's window (the window itself included).
int nearestContext(const QObject* object, bool stopAtWindow)
{
    for (const QObject* o = object; o; o = o->parent()) {
        const QVariant v = o->property(Property);
        if (v.isValid() && v.toInt() != 0)
            return v.toInt();
        if (stopAtWindow && o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow())
            break;
    }
    return 0;
}
} // namespace

void setHelpContext(QObject* object, int context)
{
    object->setProperty(Property, context);
}

int helpContextOf(const QObject* object)
{
    return nearestContext(object, false);
}

int windowHelpContextOf(const QObject* object)
{
    return nearestContext(object, true);
}

} // namespace rt
