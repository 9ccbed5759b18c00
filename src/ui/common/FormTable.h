#pragma once

#include "data/CodeLists.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QGridLayout;
class QGroupBox;
class QLabel;
class QTabWidget;

namespace rt {
class DataSource;
}

// A form described once as data: tabs, groups and one row per field; one loop
// creates the data-aware controls, places them, binds them, makes each label
// its control's buddy (the control carries the label's text as its accessible
// name) and sets the tab order (the order of the field rows).
//
//     static const ui::FormDescription form{
//         .groups = {{.control = "gbMain", .title = u"Основные сведения"_s, .tab = "tsCommon"}},
//         .fields = {{.control = "edShortname", .column = u"shortname"_s, .kind = ui::FieldKind::Text,
//                     .label = u"Наименование"_s, .group = "gbMain", .row = 0}},
//         .tabs = {{.control = "tsCommon", .caption = u"Общая информация"_s, .helpContext = 1090}},
//     };
//     ui::Form fields(this, form);                  // creates and places
//     edShortname = fields.control<rt::DBEdit>("edShortname");
//     fields.bind(DBMod->srcOrgs, {{u"srcVisors"_s, DBMod->srcVisors}}); // once the data exist
//
// Placing. The root widget, each tab page and each group hold a grid of field
// cells; a field stands in cell (row, col) of its group (or of the root when
// it names none). With labels above (the group's or the form's choice), a cell
// is a label over its control; with labels to the left, the label stands in
// the cell's first grid column and the control in its second. A check box
// shows its own caption and needs no label; given one, the label names it. A unit label follows the control
// in the same cell. A control column with no fixed-width field stretches. Groups stand in cell (row, col) of
// their tab page (or of the root); the tab widget stands in the root's grid row tabsRow across every column.
namespace ui {

enum class FieldKind {
    Text,     // rt::DBEdit, one line, as long as its column takes (data::textLimit, set by bind)
    Memo,     // rt::DBMemo, multi-line, word-wrapped
    CodeList, // rt::DBCodeCombo over a code list: shows the text, stores the code
    Lookup,   // rt::DBLookupCombo over a list data source: shows display, stores key
    Number,   // rt::DBNumberEdit (integer, or real with .real)
    Year,     // rt::DBYearEdit
    Date,     // rt::DBDateEdit with its drop-down calendar
    CheckBox, // rt::DBCheckBox with its own caption; stores "1" / "0"
};

// Where a group's labels stand: over their controls or to their left.
enum class LabelPlace { FormDefault, Above, Left };

// The list a lookup drop-down offers: a data source named at bind time, the
// column it stores and the column it shows.
struct LookupList {
    QString source{};
    QString key{};
    QString display{};
};

struct FormField {
    const char* control = nullptr; // object name of the control
    QString column{};              // bound column; empty: not bound (the window handles it)
    FieldKind kind = FieldKind::Text;
    QString label{};             // the text beside the control, its buddy; empty: none
    const char* group = nullptr; // the group it stands in; null: the root
    int row = 0;
    int col = 0;
    // ---- options ----
    QString caption{};                 // a check box's own caption
    QString unit{};                    // a unit label after the control ("кв. м.", "%", "лет")
    const codes::List* list = nullptr; // CodeList: the code list it offers
    LookupList lookup{};               // Lookup: the list it offers
    bool readOnly = false;             // texts, numbers, dates: shown but not editable
    bool ellipsis = false;             // Text: an ellipsis button at the right (the window connects it)
    int width = 0;                     // fixed width of the control; 0: the layout decides
    int colSpan = 1;                   // field cells the control spans
    std::optional<double> minimum{};   // Number, Year: range
    std::optional<double> maximum{};
    double step = 1;     // Number: step of the up/down buttons
    bool real = false;   // Number: a real number, else an integer
    bool buttons = true; // Number, Year: up/down buttons
    QString source{};    // the data source it binds to; empty: the form's main source
};

struct FormGroup {
    const char* control = nullptr; // object name of the group
    QString title{};               // empty: a plain area without a frame
    const char* tab = nullptr;     // the tab page it stands on; null: the root
    int row = 0;
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
    QString hint{};                              // tooltip of the group
    LabelPlace labels = LabelPlace::FormDefault; // default: the form's
};

struct FormTab {
    const char* control = nullptr; // object name of the page
    QString caption{};
    int helpContext = 0;
};

struct FormDescription {
    QList<FormGroup> groups{};
    QList<FormField> fields{};
    QList<FormTab> tabs{};
    const char* tabsControl = "PageControl1"; // object name of the tab widget
    int tabsRow = 0;
    LabelPlace labels = LabelPlace::Above;
};

// The controls of one described form, created in a root widget. The widgets
// belong to the root (Qt parents); the Form only finds them again.
class Form {
public:
    Form(QWidget* root, const FormDescription& description);

    // Binds every field with a column: to main, or to the source its row
    // names in sources; lookups take their list from sources too. Raises
    // rt::Error when a named source is missing.
    void bind(rt::DataSource* main, const QHash<QString, rt::DataSource*>& sources = {}) const;

    QWidget* widget(const char* control) const; // null when there is no such field
    // The control as its class; null when there is no such field or it is of another class.
    template <typename T> T* control(const char* name) const { return qobject_cast<T*>(widget(name)); }
    QLabel* label(const char* control) const;   // the field's label; null when it has none
    QLabel* unit(const char* control) const;    // the field's unit label; null when none
    QGroupBox* group(const char* name) const;   // null for an untitled group
    QWidget* area(const char* group) const;     // the group's widget, titled or not
    QGridLayout* grid(const char* group) const; // the grid of a group (null: the root's)
    QTabWidget* tabs() const { return tabs_; }
    QWidget* page(const char* tab) const;

    const FormDescription& description() const { return description_; }
    // The controls in tab order.
    QList<QWidget*> controls() const;

private:
    struct Placed {
        QWidget* control = nullptr;
        QLabel* label = nullptr;
        QLabel* unit = nullptr;
    };
    void createTabs();
    void createGroups();
    void createFields();
    QWidget* createControl(const FormField& field, QWidget* parent) const;
    LabelPlace labelsOf(const char* group) const;

    QWidget* root_;
    FormDescription description_;
    QTabWidget* tabs_ = nullptr;
    QHash<QString, QWidget*> pages_;
    QHash<QString, QWidget*> areas_;
    QHash<QString, Placed> placed_;
    QList<QWidget*> order_;
};

} // namespace ui
