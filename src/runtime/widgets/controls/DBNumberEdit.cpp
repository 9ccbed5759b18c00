#include "runtime/widgets/controls/DBNumberEdit.h"

#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace rt {

namespace {

// Digits after the separator a real edit shows (trailing zeros dropped).
constexpr int RealDecimals = 2;

bool sameNumber(const QVariant& a, const QVariant& b)
{
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid() || (a.typeId() == b.typeId() && a.toDouble() == b.toDouble());
}

} // namespace

DBNumberEdit::DBNumberEdit(QWidget* parent) : DataControl(parent)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    connect(lineEdit(), &QLineEdit::textEdited, this, &DBNumberEdit::userTyped);
    connect(this, &QAbstractSpinBox::editingFinished, this, &DBNumberEdit::finishEditing);
}

DBNumberEdit::~DBNumberEdit() = default;

void DBNumberEdit::setKind(Kind kind)
{
    kind_ = kind;
    link_->show();
}

void DBNumberEdit::setRange(double minimum, double maximum)
{
    min_ = minimum;
    max_ = std::max(minimum, maximum);
    update();
}

void DBNumberEdit::setMinimum(double minimum)
{
    setRange(minimum, std::max(minimum, max_));
}

void DBNumberEdit::setMaximum(double maximum)
{
    setRange(std::min(min_, maximum), maximum);
}

void DBNumberEdit::setMaxLength(int length)
{
    lineEdit()->setMaxLength(length > 0 ? length : 32767);
}

void DBNumberEdit::setValue(const QVariant& value)
{
    const QVariant v = clamped(normalised(value));
    const QString text = textFromNumber(v);
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
    commit(v);
}

void DBNumberEdit::clear()
{
    setValue(QVariant());
}

QString DBNumberEdit::textFromNumber(const QVariant& v) const
{
    if (!v.isValid())
        return QString();
    if (kind_ == Kind::Integer)
        return QString::number(v.toLongLong());
    QLocale loc = locale();
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = loc.toString(v.toDouble(), 'f', RealDecimals);
    const QString point = loc.decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

QVariant DBNumberEdit::parse(const QString& text, bool* ok) const
{
    QString t = text.trimmed();
    *ok = true;
    if (t.isEmpty())
        return QVariant();
    t.replace(u',', u'.');
    if (kind_ == Kind::Integer) {
        const qlonglong n = QLocale::c().toLongLong(t, ok);
        return *ok ? QVariant(n) : QVariant();
    }
    const double d = QLocale::c().toDouble(t, ok);
    *ok = *ok && std::isfinite(d);
    return *ok ? QVariant(d) : QVariant();
}

QValidator::State DBNumberEdit::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    const QString t = input.trimmed();
    if (t.isEmpty())
        return QValidator::Acceptable;
    int signs = 0;
    int points = 0;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128)
            continue;
        if ((c == u'-' || c == u'+') && i == 0) {
            ++signs;
            continue;
        }
        if ((c == u'.' || c == u',') && kind_ == Kind::Real && ++points == 1)
            continue;
        return QValidator::Invalid;
    }
    if (signs == 1 && t.front() == u'-' && min_ >= 0)
        return QValidator::Invalid;
    bool ok = false;
    parse(t, &ok);
    return ok ? QValidator::Acceptable : QValidator::Intermediate;
}

void DBNumberEdit::fixup(QString& input) const
{
    Q_UNUSED(input);
}

QVariant DBNumberEdit::normalised(const QVariant& v) const
{
    if (!v.isValid())
        return QVariant();
    double d = 0;
    bool ok = false;
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        QString t = v.toString().trimmed();
        t.replace(u',', u'.');
        d = QLocale::c().toDouble(t, &ok);
    } else {
        d = v.toDouble(&ok);
    }
    if (!ok || !std::isfinite(d))
        return QVariant();
    if (kind_ == Kind::Integer)
        return QVariant(static_cast<qlonglong>(std::llround(d)));
    return QVariant(d);
}

bool DBNumberEdit::inRange(const QVariant& v) const
{
    const double d = v.toDouble();
    return d >= min_ && d <= max_;
}

QVariant DBNumberEdit::clamped(const QVariant& v) const
{
    if (!v.isValid() || inRange(v))
        return v;
    return normalised(QVariant(v.toDouble() < min_ ? min_ : max_));
}

void DBNumberEdit::showValue()
{
    display(normalised(link_->value()));
}

void DBNumberEdit::display(const QVariant& v)
{
    typed_ = false;
    const QString text = textFromNumber(v);
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
    const bool changed = !sameNumber(value_, v);
    value_ = v;
    update();
    if (changed)
        Q_EMIT link_->valueChanged();
}

void DBNumberEdit::commit(const QVariant& v)
{
    if (link_->isShowing())
        return;
    const bool changed = !sameNumber(value_, v);
    value_ = v; // what the link's signals find; a refused value is shown again
    if (changed)
        link_->store(v);
    else
        link_->writeGuarded(v);
    update();
}

void DBNumberEdit::userTyped(const QString& text)
{
    if (link_->isShowing())
        return;
    typed_ = true;
    bool ok = false;
    const QVariant v = parse(text, &ok);
    if (ok && (!v.isValid() || inRange(v)))
        commit(v);
}

void DBNumberEdit::finishEditing()
{
    // Only what the user typed is settled: focus passing through writes
    // nothing (it would rewrite a value the edit cannot show in its own form,
    // or start a row in an empty list).
    if (link_->isShowing() || !typed_)
        return;
    typed_ = false;
    bool ok = false;
    const QVariant typed = parse(lineEdit()->text(), &ok);
    const QVariant v = ok ? clamped(typed) : value_;
    const QString text = textFromNumber(v);
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
    commit(v);
}

void DBNumberEdit::stepBy(int steps)
{
    if (isReadOnly() || steps == 0)
        return;
    bool ok = false;
    QVariant base = parse(lineEdit()->text(), &ok);
    if (!ok)
        base = value_;
    const double start = base.isValid() ? base.toDouble() : std::clamp(0.0, min_, max_);
    setValue(QVariant(start + steps * step_));
    selectAll();
}

QAbstractSpinBox::StepEnabled DBNumberEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    if (isEmpty())
        return StepUpEnabled | StepDownEnabled;
    StepEnabled e = StepNone;
    const double d = value_.toDouble();
    if (d < max_)
        e |= StepUpEnabled;
    if (d > min_)
        e |= StepDownEnabled;
    return e;
}

DBYearEdit::DBYearEdit(QWidget* parent) : DBNumberEdit(parent)
{
    setKind(Kind::Integer);
    setRange(0, 9999);
    setSingleStep(1);
    setMaxLength(4);
}

} // namespace rt
