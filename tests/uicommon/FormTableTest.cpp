#include "ui/common/FormTable.h"

#include "controls/ControlsFixture.h"
#include "runtime/core/Error.h"
#include "runtime/ui/HelpContext.h"
#include "runtime/widgets/controls/DBCheckBox.h"
#include "runtime/widgets/controls/DBCodeCombo.h"
#include "runtime/widgets/controls/DBDateEdit.h"
#include "runtime/widgets/controls/DBEdit.h"
#include "runtime/widgets/controls/DBLookupCombo.h"
#include "runtime/widgets/controls/DBNumberEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

namespace {

using ui::FieldKind;

// A card-like form: two tabs, a group with labels to the left and one with
// labels above, every kind of field, and a lookup outside the tabs.
const ui::FormDescription& cardForm()
{
    static const ui::FormDescription form{
        .groups =
            {{.control = "gbMain",
              .title = u"Основные сведения"_s,
              .tab = "tsMain",
              .labels = ui::LabelPlace::Left},
             {.control = "gbYears", .title = u"Годы утверждения"_s, .tab = "tsMore", .hint = u"Подсказка"_s}},
        .fields =
            {
                {.control = "edName",
                 .column = u"name"_s,
                 .kind = FieldKind::Text,
                 .label = u"Наименование"_s,
                 .group = "gbMain",
                 .row = 0,
                 .ellipsis = true},
                {.control = "cbCode",
                 .column = u"code"_s,
                 .kind = FieldKind::CodeList,
                 .label = u"Форма собств-ти"_s,
                 .group = "gbMain",
                 .row = 1,
                 .list = &codes::ownership()},
                {.control = "edNote",
                 .column = u"note"_s,
                 .kind = FieldKind::Memo,
                 .label = u"Доп. информация"_s,
                 .group = "gbMain",
                 .row = 2},
                {.control = "chbFlag",
                 .column = u"flag"_s,
                 .kind = FieldKind::CheckBox,
                 .group = "gbMain",
                 .row = 3,
                 .caption = u"Читальный зал"_s},
                {.control = "chbRegime",
                 .column = u"flag"_s,
                 .kind = FieldKind::CheckBox,
                 .label = u"Температурно-влажностный режим"_s,
                 .group = "gbMain",
                 .row = 5,
                 .caption = u"Соблюдается"_s},
                {.control = "edArea",
                 .column = u"area"_s,
                 .kind = FieldKind::Number,
                 .label = u"Площадь"_s,
                 .group = "gbMain",
                 .row = 4,
                 .unit = u"кв. м."_s,
                 .real = true,
                 .buttons = false},
                {.control = "edAmount",
                 .column = u"amount"_s,
                 .kind = FieldKind::Number,
                 .label = u"Загруженность"_s,
                 .group = "gbYears",
                 .col = 0,
                 .unit = u"%"_s,
                 .minimum = 0,
                 .maximum = 100,
                 .step = 10},
                {.control = "edYear",
                 .column = u"year"_s,
                 .kind = FieldKind::Year,
                 .label = u"Эксп. комиссии"_s,
                 .group = "gbYears",
                 .col = 1},
                {.control = "dtDay",
                 .column = u"day"_s,
                 .kind = FieldKind::Date,
                 .label = u"Дата образования"_s,
                 .group = "gbYears",
                 .col = 2,
                 .readOnly = true},
                {.control = "lcbPerson",
                 .column = u"person"_s,
                 .kind = FieldKind::Lookup,
                 .label = u"Куратор"_s,
                 .row = 1,
                 .lookup = {u"people"_s, u"id"_s, u"name"_s}},
            },
        .tabs = {{.control = "tsMain", .caption = u"Общая информация"_s, .helpContext = 1090},
                 {.control = "tsMore", .caption = u"Архив организации"_s, .helpContext = 1100}},
    };
    return form;
}

// The grid cell (row, column) a widget stands in, or (-1, -1).
QPoint cellOf(QGridLayout* grid, QWidget* widget)
{
    for (int i = 0; i < grid->count(); ++i) {
        QLayoutItem* item = grid->itemAt(i);
        bool found = item->widget() == widget;
        if (QLayout* cell = item->layout())
            found = found || cell->indexOf(widget) >= 0;
        if (found) {
            int row, col, rowSpan, colSpan;
            grid->getItemPosition(i, &row, &col, &rowSpan, &colSpan);
            return {col, row};
        }
    }
    return {-1, -1};
}

class FormTableTest : public ControlsTest {};

} // namespace

TEST_F(FormTableTest, OneLoopCreatesPlacesAndNamesEveryField)
{
    ui::Form form(host(), cardForm());

    ASSERT_NE(form.tabs(), nullptr);
    EXPECT_EQ(form.tabs()->count(), 2);
    EXPECT_EQ(form.tabs()->tabText(1), u"Архив организации"_s);
    EXPECT_EQ(rt::helpContextOf(form.page("tsMore")), 1100);
    EXPECT_EQ(form.group("gbMain")->title(), u"Основные сведения"_s);
    EXPECT_EQ(form.group("gbMain")->parentWidget(), form.page("tsMain"));
    EXPECT_EQ(form.group("gbYears")->toolTip(), u"Подсказка"_s);

    // Every label is its control's buddy and names it; a check box names itself.
    for (const ui::FormField& f : cardForm().fields) {
        SCOPED_TRACE(f.control);
        QWidget* control = form.widget(f.control);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->objectName(), QString::fromLatin1(f.control));
        if (f.label.isEmpty()) {
            EXPECT_EQ(form.label(f.control), nullptr);
            continue;
        }
        ASSERT_NE(form.label(f.control), nullptr);
        EXPECT_EQ(form.label(f.control)->text(), f.label);
        EXPECT_EQ(form.label(f.control)->buddy(), control);
        EXPECT_EQ(control->accessibleName(), f.label);
    }
    EXPECT_EQ(form.control<rt::DBCheckBox>("chbFlag")->text(), u"Читальный зал"_s);
    EXPECT_EQ(form.control<rt::DBCheckBox>("chbRegime")->text(), u"Соблюдается"_s);
    EXPECT_EQ(form.control<rt::DBCheckBox>("chbRegime")->accessibleDescription(), u"Соблюдается"_s);
    EXPECT_EQ(cellOf(form.grid("gbMain"), form.label("chbRegime")), QPoint(0, 5));

    // Labels to the left: label, then control in the next column; above: over it.
    QGridLayout* main = form.grid("gbMain");
    EXPECT_EQ(cellOf(main, form.label("cbCode")), QPoint(0, 1));
    EXPECT_EQ(cellOf(main, form.widget("cbCode")), QPoint(1, 1));
    EXPECT_EQ(cellOf(main, form.widget("chbFlag")), QPoint(1, 3));
    EXPECT_EQ(cellOf(main, form.unit("edArea")), QPoint(1, 4));
    QGridLayout* years = form.grid("gbYears");
    EXPECT_EQ(cellOf(years, form.label("edYear")), QPoint(1, 0));
    EXPECT_EQ(cellOf(years, form.widget("edYear")), QPoint(1, 1));
    EXPECT_EQ(cellOf(form.grid(nullptr), form.tabs()), QPoint(0, 0));
    EXPECT_EQ(cellOf(form.grid(nullptr), form.widget("lcbPerson")), QPoint(0, 3));

    // Options.
    EXPECT_TRUE(form.control<rt::DBEdit>("edName")->isEditButtonVisible());
    EXPECT_EQ(form.control<rt::DBCodeCombo>("cbCode")->count(), 4);
    EXPECT_EQ(form.unit("edArea")->text(), u"кв. м."_s);
    auto* area = form.control<rt::DBNumberEdit>("edArea");
    EXPECT_EQ(area->kind(), rt::DBNumberEdit::Kind::Real);
    EXPECT_EQ(area->buttonSymbols(), QAbstractSpinBox::NoButtons);
    auto* amount = form.control<rt::DBNumberEdit>("edAmount");
    EXPECT_EQ(amount->minimum(), 0);
    EXPECT_EQ(amount->maximum(), 100);
    EXPECT_EQ(amount->singleStep(), 10);
    EXPECT_TRUE(form.control<rt::DBDateEdit>("dtDay")->isReadOnly());

    // Tab order: the order of the rows.
    QList<QWidget*> chain;
    QWidget* w = form.controls().first();
    for (int step = 0; step < 200 && chain.size() < form.controls().size(); ++step, w = w->nextInFocusChain())
        if (form.controls().contains(w) && !chain.contains(w))
            chain << w;
    EXPECT_EQ(chain, form.controls());
}

TEST_F(FormTableTest, BindShowsTheRowInEveryControl)
{
    db.exec(u"INSERT INTO people (id, name) VALUES (1, 'Петров'), (2, 'Андреева')"_s);
    db.exec(u"INSERT INTO things (name, note, flag, code, person, amount, area, year, day) VALUES "
            u"('Архив', 'банк', '1', 3, 2, 40, 12.5, 1999, '2001-02-03')"_s);
    open();
    rt::Dataset people(db, u"SELECT * FROM people"_s);
    people.open();
    rt::DataSource peopleSource(&people);

    ui::Form form(host(), cardForm());
    EXPECT_THROW(form.bind(src.get()), rt::Error) << "the lookup's list is missing";
    form.bind(src.get(), {{u"people"_s, &peopleSource}});

    EXPECT_EQ(form.control<rt::DBEdit>("edName")->text(), u"Архив"_s);
    EXPECT_EQ(form.control<rt::DBMemo>("edNote")->toPlainText(), u"банк"_s);
    EXPECT_EQ(form.control<rt::DBCodeCombo>("cbCode")->currentText(), u"Муниципальная"_s);
    EXPECT_TRUE(form.control<rt::DBCheckBox>("chbFlag")->isChecked());
    EXPECT_EQ(form.control<rt::DBNumberEdit>("edArea")->value().toDouble(), 12.5);
    EXPECT_EQ(form.control<rt::DBNumberEdit>("edAmount")->value().toLongLong(), 40);
    EXPECT_EQ(form.control<rt::DBNumberEdit>("edYear")->value().toLongLong(), 1999);
    EXPECT_EQ(form.control<rt::DBDateEdit>("dtDay")->date(), QDate(2001, 2, 3));
    EXPECT_EQ(form.control<rt::DBLookupCombo>("lcbPerson")->currentText(), u"Андреева"_s);
}

// A bound one-line text holds what its column takes: the register's names
// and persons their lengths, a column the register does not describe no
// limit at all (not Qt's 32,767).
TEST_F(FormTableTest, BoundTextsTakeTheLimitOfTheirColumn)
{
    db.exec(
        u"CREATE TABLE organisations (id INTEGER PRIMARY KEY, shortname TEXT, director TEXT, extra TEXT)"_s);
    db.exec(u"INSERT INTO organisations (shortname) VALUES ('Школа')"_s);
    rt::Dataset orgs(db, u"SELECT * FROM organisations"_s);
    orgs.open();
    rt::DataSource orgsSource(&orgs);
    static const ui::FormDescription texts{
        .fields = {{.control = "edShortname", .column = u"shortname"_s, .label = u"Наименование"_s},
                   {.control = "edDirector", .column = u"director"_s, .label = u"Руководитель"_s, .row = 1},
                   {.control = "edExtra", .column = u"extra"_s, .label = u"Прочее"_s, .row = 2}},
    };
    ui::Form form(host(), texts);
    form.bind(&orgsSource);
    EXPECT_EQ(form.control<rt::DBEdit>("edShortname")->textLimit(), 255);
    EXPECT_EQ(form.control<rt::DBEdit>("edShortname")->maxLength(), 255);
    EXPECT_EQ(form.control<rt::DBEdit>("edDirector")->textLimit(), 100);
    EXPECT_EQ(form.control<rt::DBEdit>("edExtra")->textLimit(), 0);
    EXPECT_GT(form.control<rt::DBEdit>("edExtra")->maxLength(), 1000000);
    EXPECT_EQ(form.control<rt::DBEdit>("edShortname")->text(), u"Школа"_s);
}
