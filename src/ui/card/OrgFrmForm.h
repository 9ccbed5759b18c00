#pragma once

namespace ui {
struct FormDescription;
}

// The card's fields as data: its tabs, groups and one row per field (control,
// column, kind, label, group, place, code list).
const ui::FormDescription& OrgFrmForm();
