#include "runtime/widgets/controls/DBDateEdit.h"

#include "runtime/ui/Dialogs.h"
#include "runtime/ui/ErrorDisplay.h"
#include "runtime/widgets/controls/ButtonIcons.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateTime>
#include <QFrame>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace rt {

namespace {

const QString shownFormat = u"dd.MM.yyyy"_s;
const QString storedFormat = u"yyyy-MM-dd"_s;

} // namespace

DBDateEdit::DBDateEdit(QWidget* parent)
    : DataControl(parent), button_(new QAction(detail::dropDownIcon(), QString(), this))
{
    setInputMask(u"00.00.0000;_"_s);
    addAction(button_, QLineEdit::TrailingPosition);
    connect(button_, &QAction::triggered, this, [this] {
        if (isCalendarVisible())
            hideCalendar();
        else
            showCalendar();
    });
    connect(this, &QLineEdit::textEdited, this, &DBDateEdit::userTyped);
}

DBDateEdit::~DBDateEdit()
{
    delete popup_;
}

QDate DBDateEdit::toDate(const QVariant& v)
{
    if (!v.isValid())
        return QDate();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() != QMetaType::QString)
        return QDate();
    const QString t = v.toString().trimmed();
    if (t.size() == 10)
        return QDate::fromString(t, storedFormat);
    if (t.size() == 19 && (t[10] == u' ' || t[10] == u'T')) {
        const QDateTime dt = QDateTime::fromString(t.left(10) + u' ' + t.mid(11), u"yyyy-MM-dd hh:mm:ss"_s);
        return dt.isValid() ? dt.date() : QDate();
    }
    return QDate();
}

QDate DBDateEdit::fromTyped(const QString& text)
{
    const QString t = text.trimmed();
    for (const QString& format : {u"d.M.yyyy"_s, u"yyyy-M-d"_s}) {
        const QDate d = QDate::fromString(t, format);
        if (d.isValid())
            return d;
    }
    return {};
}

QString DBDateEdit::invalidDateMessage(const QString& typed)
{
    return u"Неверная дата: %1"_s.arg(typed.trimmed());
}

void DBDateEdit::setDate(const QDate& date)
{
    const QDate d = date.isValid() ? date : QDate();
    const QString text = d.isValid() ? d.toString(shownFormat) : QString();
    if (QLineEdit::text() != text)
        setText(text);
    commit(d);
}

bool DBDateEdit::textIsBlank() const
{
    for (const QChar c : text()) {
        if (c.isDigit())
            return false;
    }
    return true;
}

void DBDateEdit::showValue()
{
    display(toDate(link_->value()));
}

void DBDateEdit::display(const QDate& d)
{
    typed_ = false;
    const QString wanted = d.isValid() ? d.toString(shownFormat) : QString();
    // With the input mask an empty edit reads back as "..", so compare states.
    if (d.isValid() ? text() != wanted : !textIsBlank())
        setText(wanted);
    const bool changed = d != date_;
    date_ = d;
    if (changed)
        Q_EMIT link_->valueChanged();
}

void DBDateEdit::commit(const QDate& d)
{
    if (link_->isShowing())
        return;
    typed_ = false;
    const QVariant v = d.isValid() ? QVariant(d.toString(storedFormat)) : QVariant();
    const bool changed = d != date_;
    date_ = d; // what the link's signals find; a refused value is shown again
    if (changed)
        link_->store(v);
    else
        link_->writeGuarded(v);
}

void DBDateEdit::userTyped()
{
    if (link_->isShowing())
        return;
    typed_ = true;
    // Clearing stores at once; a date only once it is typed to its end, so
    // that the days and months typed over an old date are never stored mixed
    // with its other parts.
    if (textIsBlank()) {
        commit(QDate());
        return;
    }
    const QDate d = fromTyped(text());
    if (d.isValid() && cursorPosition() >= shownFormat.size())
        commit(d);
}

bool DBDateEdit::holdsInvalidDate() const
{
    return typed_ && !textIsBlank() && !fromTyped(text()).isValid();
}

bool DBDateEdit::settle()
{
    // Only what the user typed is settled: focus passing through writes
    // nothing (it would rewrite a value the edit cannot show in its own form,
    // or start a row in an empty list).
    refusalPending_ = false;
    if (link_->isShowing() || !typed_)
        return true;
    if (holdsInvalidDate()) {
        Dialogs::message(this, u"Внимание"_s, invalidDateMessage(text()), MsgIcon::Warning, MsgButton::Ok);
        return false;
    }
    commit(textIsBlank() ? QDate() : fromTyped(text()));
    return true;
}

QCalendarWidget* DBDateEdit::calendar()
{
    if (!popup_) {
        popup_ = new QFrame(this, Qt::Popup);
        popup_->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(popup_);
        layout->setContentsMargins(1, 1, 1, 1);
        calendar_ = new QCalendarWidget(popup_);
        calendar_->setGridVisible(true);
        layout->addWidget(calendar_);
        connect(calendar_, &QCalendarWidget::clicked, this, &DBDateEdit::chosen);
        connect(calendar_, &QCalendarWidget::activated, this, &DBDateEdit::chosen);
    }
    return calendar_;
}

void DBDateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    QCalendarWidget* cal = calendar();
    cal->setSelectedDate(date_.isValid() ? date_ : QDate::currentDate());
    popup_->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        if (at.y() + popup_->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - popup_->height());
        at.setX(std::min(at.x(), area.right() - popup_->width()));
    }
    popup_->move(at);
    popup_->show();
    cal->setFocus();
}

void DBDateEdit::hideCalendar()
{
    if (popup_)
        popup_->hide();
}

bool DBDateEdit::isCalendarVisible() const
{
    return popup_ && popup_->isVisible();
}

void DBDateEdit::chosen(const QDate& d)
{
    hideCalendar();
    setDate(d);
    setFocus();
}

void DBDateEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_F4 || (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        bool settled = false;
        guarded([&] { settled = settle(); }, this);
        if (!settled) {
            event->accept();
            return;
        }
    }
    if (key == Qt::Key_Escape && typed_) {
        display(date_);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBDateEdit::focusLeft(QFocusEvent* event)
{
    // A pop-up (the calendar, a menu) or another window taking the focus is
    // no end of editing: the focus comes back here.
    if (isCalendarVisible() || event->reason() == Qt::PopupFocusReason ||
        event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (!holdsInvalidDate()) {
        guarded([this] { settle(); }, this);
        return;
    }
    // Refused once the focus has arrived where it went; then it comes back.
    // An edit hidden meanwhile (its page or window closed) keeps the text
    // and stores nothing.
    refusalPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (!std::exchange(refusalPending_, false) || !isVisible() || !holdsInvalidDate())
            return;
        guarded([this] { settle(); }, this);
        if (isVisible() && isEnabled())
            setFocus(Qt::OtherFocusReason);
    });
}

} // namespace rt
