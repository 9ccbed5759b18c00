#pragma once

#include <QList>
#include <QString>

// The code lists of the register: the stored value and the text shown for it,
// in the order the controls offer them.
namespace codes {

struct Item {
    int code;
    QString text;
};
using List = QList<Item>;

const List& ownership();    // organisations.ownership
const List& profile();      // organisations.profile
const List& formReceive();  // organisations.form_recieve (full texts)
const List& storage();      // organisations.storage, as the card stores it
const List& heating();      // organisations.heating
const List& shelving();     // organisations.stellage
const List& cabinets();     // organisations.boards
const List& documentType(); // documents.doctype, in list order (values not in order)
const List& checkType();    // events.type
const List& checkResult();  // events.result

// The text for a code, empty when the list has no such code.
QString textOf(const List& list, int code);

// Shelving code of metal shelving (the one the storage filter offers).
constexpr int MetalShelving = 2;

// A branch's code printed with "%.2u": at least two digits (5 -> 05,
// 12 -> 12, 123 -> 123). A sub-branch's code text is its parent's, ".", its own.
QString branchCodeText(qlonglong code);

// Storage term: "До ликвидации".
constexpr int StoreUntilLiquidation = 255;
// Default storage term for an ownership code (0 when the code has none).
int defaultStoreYears(int ownership);

} // namespace codes
