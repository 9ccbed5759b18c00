#pragma once

#include "runtime/widgets/controls/FieldLink.h"

#include <QFocusEvent>

#include <utility>

namespace rt {

class DataSource;

// What every data-aware control adds to its Qt widget: the link to its column
// (bind, link) and the focus told as the link's entered() and exited(). The
// control shows its column's value in showValue(), which the link calls
// whenever the value is to be shown again; the user's changes go through the
// link's store() (or a TextValue), which tells valueEdited() and
// valueChanged(). Connect to the control's signals through its link:
//     connect(&edit->link(), &rt::FieldLink::valueChanged, ...);
template <class Widget> class DataControl : public Widget {
public:
    template <class... Args>
    explicit DataControl(Args&&... args)
        : Widget(std::forward<Args>(args)...), link_(new FieldLink(this, [this] { showValue(); }))
    {
    }

    void bind(DataSource* source, const QString& field) { link_->bind(source, field); }
    FieldLink& link() const { return *link_; }

protected:
    virtual void showValue() = 0;
    // Runs when the focus has left, before exited() is told.
    virtual void focusLeft(QFocusEvent* event) { Q_UNUSED(event); }

    void focusInEvent(QFocusEvent* event) override
    {
        Widget::focusInEvent(event);
        Q_EMIT link_->entered();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        Widget::focusOutEvent(event);
        focusLeft(event);
        Q_EMIT link_->exited();
    }

    FieldLink* const link_;
};

} // namespace rt
