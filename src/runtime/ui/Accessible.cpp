// Names for assistive technology.

#include "runtime/ui/Accessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace rt {

void nameByLabel(QLabel* label, QWidget* control)
{
    label->setBuddy(control);
    control->setAccessibleName(QString(label->text()).remove(u'&'));
}

void nameWithGroup(const QGroupBox* group, QWidget* control)
{
    control->setAccessibleName(QString(group->title()).remove(u'&') + u": "_s + control->accessibleName());
}

namespace {

// A drop-down: its list (and its edit, when it is editable) as children, the
// actions that open and close the list, its current text as its value.
class AccessibleComboBox final : public QAccessibleWidget {
public:
    explicit AccessibleComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox* comboBox() const { return static_cast<QComboBox*>(widget()); }

    int childCount() const override { return comboBox()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(comboBox()->view());
        if (index == 1 && comboBox()->isEditable())
            return QAccessible::queryAccessibleInterface(comboBox()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == comboBox()->view())
            return 0;
        if (comboBox()->isEditable() && child->object() == comboBox()->lineEdit())
            return 1;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (comboBox()->isEditable() && comboBox()->lineEdit()->rect().contains(x, y))
            return child(1);
        return nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        const QString current =
            comboBox()->isEditable() ? comboBox()->lineEdit()->text() : comboBox()->currentText();
        switch (t) {
        case QAccessible::Name: {
            const QString name = QAccessibleWidget::text(t);
            return name.isEmpty() ? current : name;
        }
        case QAccessible::Value:
            return current;
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (comboBox()->view()->isVisible())
            comboBox()->hidePopup();
        else
            comboBox()->showPopup();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* interfaceFor(const QString& className, QObject* object)
{
    // Asked for each class from the object's own up: a drop-down of any kind
    // is answered at QComboBox, where Qt's own interface would be made.
    if (className == "QComboBox"_L1)
        if (auto* combo = qobject_cast<QComboBox*>(object))
            return new AccessibleComboBox(combo);
    return nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
    // The factory installed last is asked first: ahead of Qt's own widgets.
    QAccessible::installFactory(interfaceFor);
}

} // namespace rt
