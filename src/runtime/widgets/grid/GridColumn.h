#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace rt {

// One entry of a column's pick list: the value stored and the text shown.
struct PickItem {
    QVariant code;
    QString caption;
};

// What a cell of a column takes when it is edited.
enum class CellKind {
    Text,    // one line as typed; a whole number typed plainly is stored as a number
    Integer, // digits only, stored as an integer
    Real,    // digits and one decimal separator ("." or ","), stored as a real
    Date,    // a real date, typed as shown (dd.mm.yyyy), stored yyyy-mm-dd
};

// One column of a data-aware grid.
struct GridColumn {
    QString field;    // dataset column shown
    QString title;    // title text; "|" separates stacked title levels
    int width = 64;   // initial width in pixels
    int minWidth = 0; // 0: no lower bound beyond the header's own
    int maxWidth = 0; // 0: no upper bound
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool readOnly = false;
    bool titleClickable = false; // the title takes sort-marker clicks
    // In a grid that fits its columns to its width: this column takes the
    // width the others leave (they keep theirs), never less than minWidth;
    // past that the grid scrolls sideways.
    bool fill = false;
    QList<PickItem> pickList; // non-empty: shows captions, stores codes
    // ---- what an edit takes (a column declared as DATE is a date column) ----
    CellKind kind = CellKind::Text;
    int maxLength = 0;               // Text: most characters (0: no limit)
    std::optional<double> minimum{}; // Integer, Real: range
    std::optional<double> maximum{};
    // Integer, Real: the field of the same row this value may not exceed
    // (notAfter) or lie below (notBefore) when both are set; orderMessage
    // refuses it, with %1 the lower value and %2 the higher.
    QString notAfter{};
    QString notBefore{};
    QString orderMessage{};

    bool hasPickList() const { return !pickList.isEmpty(); }
    bool isNumber() const { return kind == CellKind::Integer || kind == CellKind::Real; }
    // Clamps a width to [minWidth, maxWidth].
    int clampWidth(int w) const;
};

} // namespace rt
