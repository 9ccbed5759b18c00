#include "runtime/widgets/controls/DBDateEdit.h"

#include "runtime/widgets/controls/ButtonIcons.h"
#include "runtime/widgets/controls/FieldLink.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateTime>
#include <QFrame>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace rt {

namespace {

const QString shownFormat = u"dd.MM.yyyy"_s;
const QString storedFormat = u"yyyy-MM-dd"_s;

} // namespace

DBDateEdit::DBDateEdit(QWidget* parent)
    : QLineEdit(parent), link_(new FieldLink(this, [this] { showValue(); })),
      button_(new QAction(detail::dropDownIcon(), QString(), this))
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
    connect(this, &QLineEdit::editingFinished, this, &DBDateEdit::finishEditing);
}

DBDateEdit::~DBDateEdit()
{
    delete popup_;
}

void DBDateEdit::bind(DataSource* source, const QString& field)
{
    link_->bind(source, field);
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
        Q_EMIT valueChanged();
}

void DBDateEdit::commit(const QDate& d)
{
    const bool changed = d != date_;
    if (!link_->writeGuarded(d.isValid() ? QVariant(d.toString(storedFormat)) : QVariant()))
        return;
    date_ = d;
    if (changed) {
        Q_EMIT valueEdited();
        Q_EMIT valueChanged();
    }
}

void DBDateEdit::userTyped(const QString& text)
{
    if (link_->isShowing())
        return;
    typed_ = true;
    if (textIsBlank()) {
        commit(QDate());
        return;
    }
    const QDate d = QDate::fromString(text, shownFormat);
    if (d.isValid())
        commit(d);
}

void DBDateEdit::finishEditing()
{
    // Only what the user typed is settled: focus passing through writes
    // nothing (it would rewrite a value the edit cannot show in its own form,
    // or start a row in an empty list).
    if (link_->isShowing() || !typed_)
        return;
    typed_ = false;
    if (textIsBlank()) {
        commit(QDate());
        return;
    }
    const QDate d = QDate::fromString(text(), shownFormat);
    if (d.isValid())
        commit(d);
    else
        display(date_); // an incomplete or impossible date: back to the value held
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
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBDateEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    Q_EMIT entered();
}

void DBDateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving always settles the text (the line edit reports finishing only
    // for changed text); settling twice is harmless.
    if (!isCalendarVisible())
        finishEditing();
    Q_EMIT exited();
}

} // namespace rt
