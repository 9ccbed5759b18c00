#pragma once

class QObject;

namespace rt {

// Help context numbers travel as a property of widgets and actions; a help
// request takes the nearest one up the parent chain.
void setHelpContext(QObject* object, int context);
// The object's own context, else its nearest parent's; 0 when none has one.
int helpContextOf(const QObject* object);
// The nearest number from the object up to its window (the window itself
// included, what owns the window not); 0 when none has one. F1 asks this.
int windowHelpContextOf(const QObject* object);

} // namespace rt
