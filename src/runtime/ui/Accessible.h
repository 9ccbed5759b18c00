#pragma once

// Names for assistive technology.

class QLabel;
class QWidget;

namespace rt {

// The label beside a control names it: the label becomes the control's buddy
// (its mnemonic moves the focus there) and its text, without the mnemonic
// marks, the control's accessible name.
void nameByLabel(QLabel* label, QWidget* control);

} // namespace rt
