#pragma once

#include <QString>

class QAbstractItemView;
class QComboBox;
class QLineEdit;
class QPoint;

namespace rt {

// Texts cut to fit a fixed width (an ellipsis, or simply clipped) show their
// whole text as a tooltip when the mouse rests on them; a text that fits shows
// none. For the cells or items of a view (grid cells, tree labels, the lines
// of a drop-down's list), for a drop-down's current text and for the text of
// an edit box (a read-only one above all, where the text cannot be scrolled
// by typing).
void showFullTextToolTips(QAbstractItemView* view);
void showFullTextToolTips(QComboBox* combo);
void showFullTextToolTips(QLineEdit* edit);

// The tooltip text for a point of a view's viewport, or for a drop-down's
// current text, or for an edit box's text: the whole text when it does not
// fit, else empty.
QString fullTextToolTip(const QAbstractItemView* view, const QPoint& viewportPos);
QString fullTextToolTip(const QComboBox* combo);
QString fullTextToolTip(const QLineEdit* edit);

} // namespace rt
