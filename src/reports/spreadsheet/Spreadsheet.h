#pragma once

// The spreadsheet application the reports fill. There is no automation server
// on this platform, so the "application" is the workbook engine: workbooks are
// built in memory and, once the instance is visible, written to a file in the
// user's temporary reports folder and opened with the desktop's default
// spreadsheet program.

#include "runtime/core/Error.h"
#include "runtime/xlsx/Workbook.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <future>
#include <vector>

namespace reports {

// Any failing operation of the spreadsheet application.
class AutomationError : public rt::Error {
public:
    using rt::Error::Error;
};

class Spreadsheet;

// Workbooks(b).Worksheets(n): a handle that stays valid while its Spreadsheet lives.
class SpreadsheetSheet {
public:
    void setName(const QString& name);
    // Cells(row, column) = value: invalid/null or an empty text → the cell is emptied
    // (no cell is written); QString → text;
    // integer types and bool → integer; double/float → double; QDate (or the
    // date of a QDateTime) → date. Other types raise AutomationError.
    void setCell(int row, int column, const QVariant& value);
    // Cells(row, column) = the text given in UTF-8 (as setCell of the decoded text).
    void setCellUtf8(int row, int column, QByteArrayView utf8);
    // Cells(row, column).Font.Bold = true
    void setBold(int row, int column);
    // Rows(row).Font.Bold = true
    void setRowBold(int row);
    // Columns(column).ColumnWidth = characters
    void setColumnWidth(int column, int characters);
    // Columns(column).WrapText = true
    void setWrapText(int column);
    // Cells(row, column).WrapText = true
    void setCellWrap(int row, int column);
    // Rows first to last filled while the workbook is written (shown), each
    // written out once filled, fill(row) setting its cells: a long list is
    // never held whole. The workbook is shown with setVisible(true) on this
    // thread, not in the background.
    void streamRows(int first, int last, int lastColumn, std::function<void(int row)> fill);
    // PageSetup: orientation, zoom to the page width, print titles, footer.
    void setPageSetup(const rt::xlsx::PageSetup& setup);

    rt::xlsx::Worksheet& engine() const;

private:
    friend class Spreadsheet;
    SpreadsheetSheet(Spreadsheet* app, int book, int index) : app_(app), book_(book), index_(index) {}
    Spreadsheet* app_;
    int book_;
    int index_;
};

class Spreadsheet {
public:
    // Workbooks.Add's argument for a new workbook with one worksheet.
    static constexpr int kWorksheetTemplate = -4167;

    // Shown workbooks older than this are removed when a report starts.
    static constexpr int kKeepReportsDays = 7;

    // Creates the application object: hidden, without workbooks. A report
    // starts here, so the workbooks shown by reports more than a week ago are
    // removed from the reports folder first (only files of the names shown
    // workbooks get, nothing else).
    Spreadsheet();
    // Releases the object: a visible instance shows what it holds (errors go to
    // the general error display, since a destructor cannot raise them).
    ~Spreadsheet();
    Spreadsheet(const Spreadsheet&) = delete;
    Spreadsheet& operator=(const Spreadsheet&) = delete;

    // Visible = true shows every workbook now (a new file each, opened through
    // opener); workbooks added or changed later are shown on release().
    void setVisible(bool visible);
    bool isVisible() const { return visible_; }

    // Workbooks.Add(-4167): a new workbook holding exactly one worksheet.
    void workbooksAdd(int kind = kWorksheetTemplate);
    // Workbooks.Add(path): a new workbook made from the template; the file is
    // only read. A legacy .xls is converted with LibreOffice first.
    void workbooksAdd(const QString& templatePath);
    int workbookCount() const { return static_cast<int>(books_.size()); }

    // Workbooks(book).Worksheets(index), both counted from 1.
    SpreadsheetSheet worksheet(int index) { return worksheet(1, index); }
    SpreadsheetSheet worksheet(int book, int index);

    // Shows what is still unshown when visible; the destructor calls it too.
    void release();
    // Starts writing what release() would show on a worker thread, so the
    // caller can go on meanwhile. Any later call on the application waits for
    // the writing first and then opens the written workbooks, as release() does.
    void showInBackground();

    rt::xlsx::Workbook& workbook(int book);
    // How many texts of all workbooks were cut to the length a cell holds.
    int truncatedTexts();
    // The files written so far, in order.
    const QList<QString>& shownFiles() const { return shown_; }

    // The seam that opens a written workbook; tests replace it.
    static std::function<bool(const QUrl&)> opener;

    // The folder the shown workbooks are written to.
    static QString reportsFolder();
    // Removes the shown workbooks last changed before now minus a week.
    static void removeOldReports(const QDateTime& now);
    // <current directory>/<baseName>.xlsx, or .xls when only that exists.
    static QString templatePath(const QString& baseName);
    // Converts a legacy .xls into outDir with LibreOffice; returns the .xlsx path.
    static QString convertLegacy(const QString& xlsPath, const QString& outDir);

private:
    friend class SpreadsheetSheet;
    void touch() { changed_ = true; }
    void show();
    // Writes one workbook into a new file of the reports folder; returns its path.
    QString write(const rt::xlsx::Workbook& book) const;
    void open(const QString& path);
    // Waits for a writing started by showInBackground() and opens its files.
    void settle();

    std::vector<rt::xlsx::Workbook> books_;
    std::future<QList<QString>> writing_;
    QList<QString> shown_;
    bool visible_ = false;
    bool changed_ = false;
    bool released_ = false;
};

} // namespace reports
