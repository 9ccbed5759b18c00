#pragma once

// Names for assistive technology.

class QGroupBox;
class QLabel;
class QWidget;

namespace rt {

// The label beside a control names it: the label becomes the control's buddy
// (its mnemonic moves the focus there) and its text, without the mnemonic
// marks, the control's accessible name.
void nameByLabel(QLabel* label, QWidget* control);

// A name that stands twice in a window on the screen together ("Упр." in the
// described and in the transferred years) is told apart by its group: the
// group's title goes before the control's name, "Документы описаны по: Упр.".
void nameWithGroup(const QGroupBox* group, QWidget* control);

// Installs the program's own accessible interfaces (once; before the first
// window is shown). A drop-down is then named as every other control is, by
// its accessible name (or the label whose buddy it is); its current item is
// its value. Without it, Qt names a drop-down on this desktop by its current
// item, so a screen reader reads "Деревянные" for the shelving drop-down. An
// unnamed drop-down still goes by its current item.
void installAccessibleInterfaces();

} // namespace rt
