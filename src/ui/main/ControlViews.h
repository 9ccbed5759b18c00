#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

// The control views of the organisations list: the eight items of "Вид" that
// each narrow the list by one condition on overdue years, and the colours
// that mark a row's overdue years whatever view is in force. Every year
// compared is reckoned from the year the program started in.
namespace views {

// The object names of the eight view items, in menu order.
const QStringList& viewItems();
// The filter part a view item sets (empty for an item that is no view).
QString viewPart(const QString& item);
// The condition a view item sets for the year (empty for an item that is no view).
QString viewCondition(const QString& item, int year);

// The years of one organisation that the row colours look at.
struct OverdueYears {
    QVariant nomenclature;  // date_nomenclature
    QVariant description;   // date_description
    QVariant descriptionLs; // year_description_ls
    QVariant movement;      // date_movement
    QVariant transferLs;    // year_transfer_ls
    QVariant storeYears;    // store_years (empty counts as 0)
};

// The light green of a nomenclature older than four years, the light yellow
// of a description behind by more than three, the light red of a transfer
// behind its storage term.
QColor nomenclatureColour();
QColor descriptionColour();
QColor transferColour();

// The background of a row: of the five rules (nomenclature, description,
// personnel description, transfer, personnel transfer) the last that holds
// wins; invalid when none holds (the grid's own background).
QColor overdueColour(const OverdueYears& years, int year);

} // namespace views
