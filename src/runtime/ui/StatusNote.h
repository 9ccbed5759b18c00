#pragma once

#include <QLabel>
#include <QString>

class QTimer;

namespace rt {

// A note shown in a status bar for a while, as a widget of its own beside the
// bar's panels: unlike QStatusBar::showMessage it covers none of them. A note
// said while another still shows follows it after a separator, and the time
// starts again. A note too long for the label is cut with an ellipsis; the
// tooltip and the accessible name keep it whole.
class StatusNote : public QLabel {
    Q_OBJECT
public:
    explicit StatusNote(QWidget* parent = nullptr);

    // Shows text, after what still shows, for ms milliseconds.
    void add(const QString& text, int ms);
    // The whole note (empty once its time is over).
    const QString& note() const { return note_; }
    void clearNote();

Q_SIGNALS:
    void noteChanged(const QString& note);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showNote();

    QString note_;
    QTimer* timer_;
};

} // namespace rt
