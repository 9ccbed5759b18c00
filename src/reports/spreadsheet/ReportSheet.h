#pragma once

// What every report sheet the program lays out itself has in common: how it
// prints, and the note after a report whose texts did not fit their cells.

#include <QString>

namespace reports {

class Spreadsheet;
class SpreadsheetSheet;

// The footer of every report page, as the report templates have it too.
inline constexpr char16_t kPageFooter[] = u"&RСтраница &P из &N";

// Prints the sheet one row to a line across the page: landscape when its
// columns are wider than a portrait page, scaled to one page wide, rows 1 to
// titleRows repeated at the top of every page with their cells in columns 1
// to columns wrapped, and the page number in the footer. Called once the
// widths and the title rows are written. The reports filled from a template
// print as the template says, like the rest of its formatting: the templates
// of the repository are laid out the same way.
void printAsList(SpreadsheetSheet& sheet, int titleRows, int columns);

// The note for a report that cut the text of `cells` cells (at least 1).
QString cutTextsMessage(int cells);
// Shows that note once, under the report's caption, when any text was cut.
void tellCutTexts(Spreadsheet& excel, const QString& caption);

} // namespace reports
