#pragma once

#include "runtime/widgets/controls/DataControl.h"

#include <QDate>
#include <QLineEdit>
#include <QPointer>

class QCalendarWidget;
class QFrame;

namespace rt {

// A date bound to a text column, shown as dd.MM.yyyy, with a drop-down
// calendar (the button at the right, or Alt+Down / F4). It reads
// "yyyy-MM-dd" and "yyyy-MM-dd hh:mm:ss" texts (and date values) and stores
// "yyyy-MM-dd". It has an empty state: NULL shows blanks and clearing the
// text stores NULL.
//
// The edit holds a real date or nothing. A date typed up to its last digit
// writes through when it is a real one; what the user typed is settled when
// editing finishes (Enter, or the focus leaving for another control): a
// real date or a cleared edit is stored, anything else (an impossible or
// incomplete date) is refused with the message "Неверная дата: <text>", the
// focus comes back and nothing is stored until it is corrected or cleared.
// Esc puts the stored date back.
class DBDateEdit : public DataControl<QLineEdit> {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    ~DBDateEdit() override;

    bool isEmpty() const { return !date_.isValid(); }
    QDate date() const { return date_; }
    // Shows the date (an invalid date: the empty state) and stores it as if
    // the user had entered it.
    void setDate(const QDate& date);

    // True while the edit holds text the user typed that is no date: settling
    // it would refuse it.
    bool holdsInvalidDate() const;
    // Settles what the user typed (see above); false when it was refused (the
    // message has been shown).
    bool settle();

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
    // Reads a date the user typed: d.M.yyyy (so also dd.MM.yyyy) or
    // yyyy-M-d; invalid when the text is no real date.
    static QDate fromTyped(const QString& text);
    // The message refusing a typed text that is no date.
    static QString invalidDateMessage(const QString& typed);

protected:
    void showValue() override;
    void focusLeft(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void display(const QDate& d);
    void userTyped();
    void commit(const QDate& d);
    void chosen(const QDate& d);
    bool textIsBlank() const;

    bool typed_ = false; // the user typed since the value was last shown
    // The focus left with a text that is no date; the refusal follows once
    // the focus has arrived, unless a settle() came first.
    bool refusalPending_ = false;
    QAction* button_;
    QPointer<QFrame> popup_;
    QCalendarWidget* calendar_ = nullptr;
    QDate date_;
};

} // namespace rt
