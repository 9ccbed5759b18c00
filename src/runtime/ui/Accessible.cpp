// Names for assistive technology.

#include "runtime/ui/Accessible.h"

#include <QLabel>

namespace rt {

void nameByLabel(QLabel* label, QWidget* control)
{
    label->setBuddy(control);
    control->setAccessibleName(QString(label->text()).remove(u'&'));
}

} // namespace rt
