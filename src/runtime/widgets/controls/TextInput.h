#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QWidget;

namespace rt {

// What a text field holds: one line, or several lines.
enum class TextLines { One, Several };

// The text as a field of its kind holds it. One line: tabs and line breaks
// (CR, LF, CR LF, NEL and the Unicode line and paragraph separators) become
// a space each, other control characters and NUL are dropped. Several lines:
// NUL characters are dropped, everything else stays. When pos is given it is
// a position in text and is moved to the same place in the result.
QString cleanText(const QString& text, TextLines lines, int* pos = nullptr);

// Tells the user (through the dialog seam) that a text put into the control
// was cut to limit characters; the control's accessible name names the field.
void tellTextCut(QWidget* control, int limit);

// The input rules of a one-line edit, attached to it: whatever reaches the
// edit (typing, pasting, dropping, setText) becomes one line (cleanText), and
// it holds at most limit characters (0: no limit). Typing past the limit
// adds nothing, as in any edit; a paste or drop that does not fit is cut to
// what fits and the user is told so (tellTextCut).
class LineInput : public QObject {
    Q_OBJECT
public:
    explicit LineInput(QLineEdit* edit);

    // The rules attached to an edit; null when it has none.
    static LineInput* of(const QLineEdit* edit);

    void setLimit(int limit);
    int limit() const { return limit_; }
    // Lets the edit show a stored text of this length whole, though it is
    // longer than the limit (it may be shortened, not lengthened); 0 puts
    // the limit back.
    void allowLength(qsizetype length);

    // Puts text in at the cursor (over the selection), as a paste does.
    void insert(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setMaxLength(int length);
    void paste(bool selection);
    bool contextMenu(QEvent* event);
    bool drop(QEvent* event);

    QLineEdit* edit_;
    int limit_ = 0;
};

} // namespace rt
