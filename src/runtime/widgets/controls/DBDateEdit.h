#pragma once

#include <QDate>
#include <QLineEdit>
#include <QPointer>

class QCalendarWidget;
class QFrame;

namespace rt {

class DataSource;
class FieldLink;

// A date bound to a text column, shown as dd.MM.yyyy, with a drop-down
// calendar (the button at the right, or Alt+Down / F4). It reads
// "yyyy-MM-dd" and "yyyy-MM-dd hh:mm:ss" texts (and date values) and stores
// "yyyy-MM-dd". It has an empty state: NULL shows blanks and clearing the
// text stores NULL. A complete valid date writes through as it is typed; an
// incomplete or impossible one is replaced by the stored value when editing
// finishes.
class DBDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    ~DBDateEdit() override;

    void bind(DataSource* source, const QString& field);
    FieldLink& link() const { return *link_; }

    bool isEmpty() const { return !date_.isValid(); }
    QDate date() const { return date_; }
    // Shows the date (an invalid date: the empty state) and stores it as if
    // the user had entered it.
    void setDate(const QDate& date);

    void showCalendar();
    void hideCalendar();
    bool isCalendarVisible() const;
    // The drop-down calendar (created on first use); choosing a day in it
    // (click or Enter) sets the date and closes it.
    QCalendarWidget* calendar();
    QAction* calendarButton() const { return button_; }

    // Reads a stored value as a date: QDate, QDateTime, "yyyy-MM-dd",
    // "yyyy-MM-dd hh:mm:ss" (also with "T"); invalid otherwise.
    static QDate toDate(const QVariant& v);

Q_SIGNALS:
    void valueEdited();
    void valueChanged();
    void entered();
    void exited();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showValue();
    void display(const QDate& d);
    void userTyped(const QString& text);
    void finishEditing();
    bool typed_ = false; // the user typed since the value was last shown
    void commit(const QDate& d);
    void chosen(const QDate& d);
    bool textIsBlank() const;

    FieldLink* link_;
    QAction* button_;
    QPointer<QFrame> popup_;
    QCalendarWidget* calendar_ = nullptr;
    QDate date_;
};

} // namespace rt
