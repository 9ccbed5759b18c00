#include "reports/spreadsheet/ReportSheet.h"

#include "reports/spreadsheet/Spreadsheet.h"
#include "runtime/ui/Dialogs.h"

using namespace Qt::Literals::StringLiterals;

namespace reports {

void printAsList(SpreadsheetSheet& sheet, int titleRows, int columns)
{
    for (int r = 1; r <= titleRows; ++r)
        for (int c = 1; c <= columns; ++c)
            if (sheet.engine().cell(unsigned(r), unsigned(c)).type != rt::xlsx::CellType::Empty)
                sheet.setCellWrap(r, c);
    rt::xlsx::PageSetup setup;
    setup.orientation = rt::xlsx::Orientation::ByWidth;
    setup.fitToWidth = true;
    setup.titleRowsFrom = 1;
    setup.titleRowsTo = static_cast<unsigned>(titleRows);
    setup.footer = QString::fromUtf16(kPageFooter);
    sheet.setPageSetup(setup);
}

QString cutTextsMessage(int cells)
{
    // "в 1 ячейке", "в 21 ячейке", but "в 11 ячейках", "в 2 ячейках".
    const bool one = cells % 10 == 1 && cells % 100 != 11;
    return u"Текст в %1 %2 длиннее 32\u00A0767 знаков и сокращён до этой длины: больше ячейка книги не вмещает."_s
        .arg(cells)
        .arg(one ? u"ячейке"_s : u"ячейках"_s);
}

void tellCutTexts(Spreadsheet& excel, const QString& caption)
{
    if (const int cut = excel.truncatedTexts(); cut > 0)
        rt::Dialogs::message(nullptr, caption, cutTextsMessage(cut), rt::MsgIcon::Warning, rt::MsgButton::Ok);
}

} // namespace reports
