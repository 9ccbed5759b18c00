#include "ui/common/FormTable.h"

#include "data/ColumnRules.h"
#include "runtime/core/Error.h"
#include "runtime/db/Dataset.h"
#include "runtime/ui/Accessible.h"
#include "runtime/ui/HelpContext.h"
#include "runtime/widgets/controls/DBCheckBox.h"
#include "runtime/widgets/controls/DBCodeCombo.h"
#include "runtime/widgets/controls/DBDateEdit.h"
#include "runtime/widgets/controls/DBEdit.h"
#include "runtime/widgets/controls/DBLookupCombo.h"
#include "runtime/widgets/controls/DBNumberEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace ui {

namespace {

QString nameOf(const char* name)
{
    return name ? QString::fromLatin1(name) : QString();
}

QGridLayout* gridOf(QWidget* widget)
{
    if (auto* grid = qobject_cast<QGridLayout*>(widget->layout()))
        return grid;
    if (widget->layout())
        throw rt::Error(u"Форма: у области %1 уже есть размещение другого вида"_s.arg(widget->objectName()));
    return new QGridLayout(widget);
}

} // namespace

Form::Form(QWidget* root, const FormDescription& description) : root_(root), description_(description)
{
    createTabs();
    createGroups();
    createFields();
}

void Form::createTabs()
{
    if (description_.tabs.isEmpty())
        return;
    tabs_ = new QTabWidget(root_);
    tabs_->setObjectName(nameOf(description_.tabsControl));
    gridOf(root_)->addWidget(tabs_, description_.tabsRow, 0, 1, -1);
    for (const FormTab& tab : description_.tabs) {
        auto* page = new QWidget(tabs_);
        page->setObjectName(nameOf(tab.control));
        if (tab.helpContext)
            rt::setHelpContext(page, tab.helpContext);
        new QGridLayout(page);
        tabs_->addTab(page, tab.caption);
        pages_.insert(page->objectName(), page);
    }
}

void Form::createGroups()
{
    for (const FormGroup& g : description_.groups) {
        QWidget* parent = g.tab ? page(g.tab) : root_;
        if (!parent)
            throw rt::Error(u"Форма: нет страницы %1"_s.arg(nameOf(g.tab)));
        QWidget* area = g.title.isEmpty() ? new QWidget(parent) : new QGroupBox(g.title, parent);
        area->setObjectName(nameOf(g.control));
        if (!g.hint.isEmpty())
            area->setToolTip(g.hint);
        new QGridLayout(area);
        gridOf(parent)->addWidget(area, g.row, g.col, g.rowSpan, g.colSpan);
        areas_.insert(area->objectName(), area);
    }
}

LabelPlace Form::labelsOf(const char* group) const
{
    if (group)
        for (const FormGroup& g : description_.groups)
            if (qstrcmp(g.control, group) == 0 && g.labels != LabelPlace::FormDefault)
                return g.labels;
    return description_.labels;
}

QWidget* Form::createControl(const FormField& f, QWidget* parent) const
{
    QWidget* control = nullptr;
    switch (f.kind) {
    case FieldKind::Text: {
        auto* edit = new rt::DBEdit(parent);
        edit->setReadOnly(f.readOnly);
        edit->setEditButtonVisible(f.ellipsis);
        control = edit;
        break;
    }
    case FieldKind::Memo: {
        auto* memo = new rt::DBMemo(parent);
        memo->setReadOnly(f.readOnly);
        control = memo;
        break;
    }
    case FieldKind::CodeList: {
        auto* combo = new rt::DBCodeCombo(parent);
        QList<rt::CodeItem> items;
        if (f.list)
            for (const codes::Item& item : *f.list)
                items.append({item.code, item.text});
        combo->setItems(items);
        control = combo;
        break;
    }
    case FieldKind::Lookup:
        control = new rt::DBLookupCombo(parent);
        break;
    case FieldKind::Number:
    case FieldKind::Year: {
        rt::DBNumberEdit* edit =
            f.kind == FieldKind::Year ? new rt::DBYearEdit(parent) : new rt::DBNumberEdit(parent);
        if (f.kind == FieldKind::Number)
            edit->setKind(f.real ? rt::DBNumberEdit::Kind::Real : rt::DBNumberEdit::Kind::Integer);
        if (f.minimum)
            edit->setMinimum(*f.minimum);
        if (f.maximum)
            edit->setMaximum(*f.maximum);
        if (f.kind == FieldKind::Number)
            edit->setSingleStep(f.step);
        if (!f.buttons)
            edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
        edit->setReadOnly(f.readOnly);
        control = edit;
        break;
    }
    case FieldKind::Date: {
        auto* edit = new rt::DBDateEdit(parent);
        edit->setReadOnly(f.readOnly);
        control = edit;
        break;
    }
    case FieldKind::CheckBox:
        control = new rt::DBCheckBox(f.caption, parent);
        break;
    }
    control->setObjectName(nameOf(f.control));
    if (f.width > 0)
        control->setFixedWidth(f.width);
    return control;
}

void Form::createFields()
{
    // Grid columns of each area whose controls have a fixed width.
    QHash<QGridLayout*, QSet<int>> fixedColumns;
    QHash<QGridLayout*, QSet<int>> controlColumns;
    for (const FormField& f : description_.fields) {
        QWidget* area = f.group ? areas_.value(nameOf(f.group)) : root_;
        if (!area)
            throw rt::Error(u"Форма: нет группы %1 для поля %2"_s.arg(nameOf(f.group), nameOf(f.control)));
        QGridLayout* grid = gridOf(area);
        QWidget* control = createControl(f, area);
        Placed placed{control};

        // Labels above: a cell is two grid rows; labels to the left: two grid columns.
        const bool left = labelsOf(f.group) == LabelPlace::Left;
        const int row = left ? f.row : f.row * 2 + 1;
        const int col = left ? f.col * 2 + 1 : f.col;
        const int span = left ? f.colSpan * 2 - 1 : f.colSpan;
        if (!f.label.isEmpty()) {
            placed.label = new QLabel(f.label, area);
            placed.label->setObjectName(nameOf(f.control) + u"Label"_s);
            rt::nameByLabel(placed.label, control);
            if (f.kind == FieldKind::CheckBox && !f.caption.isEmpty())
                control->setAccessibleDescription(f.caption);
            if (left)
                grid->addWidget(placed.label, row, col - 1);
            else
                grid->addWidget(placed.label, row - 1, col, 1, span);
        }
        if (f.unit.isEmpty()) {
            grid->addWidget(control, row, col, 1, span);
        } else {
            placed.unit = new QLabel(f.unit, area);
            placed.unit->setObjectName(nameOf(f.control) + u"Unit"_s);
            control->setAccessibleDescription(f.unit);
            auto* cell = new QHBoxLayout;
            cell->setSpacing(4);
            cell->addWidget(control, f.width > 0 ? 0 : 1);
            cell->addWidget(placed.unit);
            if (f.width > 0)
                cell->addStretch(1);
            grid->addLayout(cell, row, col, 1, span);
        }
        controlColumns[grid].insert(col);
        if (f.width > 0)
            fixedColumns[grid].insert(col);

        placed_.insert(control->objectName(), placed);
        order_.append(control);
    }
    // A control column with no fixed-width field takes the width left over.
    for (auto it = controlColumns.cbegin(); it != controlColumns.cend(); ++it)
        for (int col : it.value())
            if (!fixedColumns.value(it.key()).contains(col))
                it.key()->setColumnStretch(col, 1);
    for (qsizetype i = 1; i < order_.size(); ++i)
        QWidget::setTabOrder(order_.at(i - 1), order_.at(i));
}

void Form::bind(rt::DataSource* main, const QHash<QString, rt::DataSource*>& sources) const
{
    auto named = [&](const QString& name) {
        rt::DataSource* source = sources.value(name);
        if (!source)
            throw rt::Error(u"Форма: нет источника данных %1"_s.arg(name));
        return source;
    };
    for (const FormField& f : description_.fields) {
        if (f.column.isEmpty())
            continue;
        QWidget* w = widget(f.control);
        rt::DataSource* source = f.source.isEmpty() ? main : named(f.source);
        // A message about the row (another program changed it) names the
        // column as the form does.
        if (rt::Dataset* ds = source ? source->dataset() : nullptr; ds && !f.label.isEmpty())
            ds->setColumnLabel(f.column, QString(f.label).remove(u'&'));
        // A text holds what its column takes.
        if (f.kind == FieldKind::Text) {
            const rt::Dataset* ds = source ? source->dataset() : nullptr;
            static_cast<rt::DBEdit*>(w)->setTextLimit(
                data::textLimit(ds ? ds->tableName() : QString(), f.column));
        }
        rt::FieldLink::of(w)->bind(source, f.column);
    }
    // Lookups get their lists once bound.
    for (const FormField& f : description_.fields) {
        QWidget* w = widget(f.control);
        if (f.kind == FieldKind::Lookup && !f.lookup.source.isEmpty())
            static_cast<rt::DBLookupCombo*>(w)->setList(named(f.lookup.source), f.lookup.key,
                                                        f.lookup.display);
    }
}

QWidget* Form::widget(const char* control) const
{
    return placed_.value(nameOf(control)).control;
}

QLabel* Form::label(const char* control) const
{
    return placed_.value(nameOf(control)).label;
}

QLabel* Form::unit(const char* control) const
{
    return placed_.value(nameOf(control)).unit;
}

QGroupBox* Form::group(const char* name) const
{
    return qobject_cast<QGroupBox*>(areas_.value(nameOf(name)));
}

QWidget* Form::area(const char* group) const
{
    return areas_.value(nameOf(group));
}

QGridLayout* Form::grid(const char* group) const
{
    QWidget* a = group ? area(group) : root_;
    return a ? qobject_cast<QGridLayout*>(a->layout()) : nullptr;
}

QWidget* Form::page(const char* tab) const
{
    return pages_.value(nameOf(tab));
}

QList<QWidget*> Form::controls() const
{
    return order_;
}

} // namespace ui
