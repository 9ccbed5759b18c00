#pragma once

#include "runtime/db/Dataset.h"
#include "runtime/widgets/controls/TextInput.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace rt {

// The binding of one control to one column of a data source, shared by every
// data-aware control. The link follows the dataset (current row moved, a value
// of the current row changed, reset, state changed) and asks its control to
// show the value again; while the data source is disabled it does not follow,
// and when it is enabled again it shows the value once more.
//
// Showing is guarded: while the control shows a value, isShowing() is true and
// the control must not write it back. Writing is guarded too: the dataset's
// echo of a value the control wrote is not shown again (the control already
// shows it, and the text cursor stays where the user left it).
class FieldLink : public QObject {
    Q_OBJECT
public:
    // show: the control's own "display the value now" routine; it reads value().
    FieldLink(QWidget* control, std::function<void()> show);

    // The link of a data-aware control; null for any other widget.
    static FieldLink* of(const QWidget* control);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    QString field() const { return field_; }
    void bind(DataSource* source, const QString& field);

    // The dataset behind the source (null when none).
    Dataset* dataset() const;
    // True while the source is set and enabled.
    bool isFollowing() const;
    // True when there is a value to show: a bound field of an open dataset
    // with a current row.
    bool hasRow() const;
    // The value of the field in the current row; invalid (NULL) when there is none.
    QVariant value() const;

    // True when the control is bound to a field at all (a control without a
    // field is a plain widget: user changes stay in the control).
    bool isBound() const;
    // Writes a value the user gave: puts the row into editing and sets the
    // column at once. Does nothing for an unbound control. Raises the dataset's
    // error (no row, closed dataset, refused value).
    void write(const QVariant& v);
    // Writes like write(); on error shows it through the general error display
    // and shows the dataset's value again. Returns true on success.
    bool writeGuarded(const QVariant& v);
    // Stores a value the user gave through the control: writes it like
    // writeGuarded() and tells valueEdited(), then valueChanged() when the
    // value the control shows changed. Stores nothing while the control shows
    // a value. Returns true when it was written.
    bool store(const QVariant& v, bool changed = true);

    bool isShowing() const { return showing_ > 0; }
    // Shows the value now (also used by controls after a failed write).
    void show();

Q_SIGNALS:
    // The user changed the value through the control (it has been written).
    void valueEdited();
    // The value the control shows changed: the user's, or another one shown.
    void valueChanged();
    // The focus entered or left the control.
    void entered();
    void exited();

private:
    void connectDataset();
    void onRowChanged(int row);
    void follow();

    QWidget* control_;
    std::function<void()> show_;
    QPointer<DataSource> source_;
    QPointer<Dataset> connected_;
    QString field_;
    QList<QMetaObject::Connection> datasetConnections_;
    QList<QMetaObject::Connection> sourceConnections_;
    int showing_ = 0;
    bool writing_ = false;
};

// What the text controls share (one-line, multi-line, drop-down): the text
// last shown or written, and the write-through of the user's text. A cleared
// text stores NULL, unless emptyIsNull is turned off (then the empty text).
// What is written is the text as its kind holds it (TextLines): one line, or
// several lines without NUL characters.
class TextValue {
public:
    TextValue(FieldLink& link, TextLines lines) : link_(link), lines_(lines) {}

    void setEmptyIsNull(bool on) { emptyIsNull_ = on; }
    bool emptyIsNull() const { return emptyIsNull_; }

    // The column's value as text, for the control to show.
    QString text() const { return asText(link_.value()); }
    // Notes the text the control now shows; tells the link's valueChanged()
    // when it is not the one shown or written last.
    void shown(const QString& text);
    // Writes the user's text through (the link tells valueEdited() and
    // valueChanged()); true when it was written. Writes nothing while the
    // control shows a value; a refused value is shown again.
    bool write(const QString& text);

private:
    FieldLink& link_;
    TextLines lines_;
    bool emptyIsNull_ = true;
    QString shown_;
};

// Sets the background (base) colour of an edit control; an invalid colour
// restores the style's normal window colour.
void setBackgroundColor(QWidget* control, const QColor& color);
QColor backgroundColor(const QWidget* control);

} // namespace rt
