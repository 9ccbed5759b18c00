#pragma once

// A workbook engine for the OOXML spreadsheet format: a blank workbook or a
// copy of a template, typed cells, bold, widths, wrapping, sheet names, and
// saving with checked writes. Templates are treated as untrusted input.

#include <QDate>
#include <QString>
#include <QStringView>

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace rt::xlsx {

namespace detail {
struct WorkbookModel;
struct SheetModel;
} // namespace detail

// Caps applied while a template is read; a file past any of them is refused.
struct LoadLimits {
    unsigned long long maxFileBytes = 64ull << 20;   // the .xlsx file itself
    size_t maxEntries = 4096;                        // zip entries
    unsigned long long maxPartBytes = 128ull << 20;  // one part, inflated
    unsigned long long maxTotalBytes = 256ull << 20; // all parts read, inflated
    unsigned long long maxRatio = 200;               // inflated / compressed, checked past 1 MiB
    int maxDepth = 64;                               // element nesting
};

enum class CellType { Empty, Text, Number, Boolean, Error, Other };

// A cell as stored. Dates are numbers with a date format (see numberFormat()).
struct CellValue {
    CellType type = CellType::Empty;
    QString text;      // Text, Error, or the cached text of Other
    double number = 0; // Number, Boolean (0/1)
    bool formula = false;
};

// Excel's limits.
constexpr unsigned kMaxRows = 1048576;
constexpr unsigned kMaxColumns = 16384;
// Text longer than this is cut (the format's readers cut it anyway).
constexpr qsizetype kMaxTextLength = 32767;

// How a worksheet prints.
enum class Orientation {
    Portrait,
    Landscape,
    // Decided when the workbook is saved: landscape when the used columns are
    // wider than the printable width of a portrait page of the sheet's paper
    // and margins, else portrait.
    ByWidth
};

struct PageSetup {
    Orientation orientation = Orientation::ByWidth;
    // Scaled down to one page wide and as many pages tall as the rows need.
    bool fitToWidth = true;
    // Rows printed again at the top of every page (print titles); 0: none.
    unsigned titleRowsFrom = 0;
    unsigned titleRowsTo = 0;
    // The page footer in the format's header and footer codes (&P the page,
    // &N the page count, &L &C &R the sections); empty: no footer.
    QString footer;
};

// One worksheet of a Workbook; rows and columns are numbered from 1. Raises
// rt::Error for arguments outside the format's limits.
class Worksheet {
public:
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    QString name() const;
    // Renames the sheet: 1 to 31 characters, none of : \ / ? * [ ], not
    // starting or ending with an apostrophe, unique in the workbook ignoring
    // case. Defined names and formulas that mention the old name follow.
    void setName(const QString& name);

    // Writing a value keeps the cell's style and drops what it held before.
    void setText(unsigned row, unsigned column, QStringView text);
    // The same for a text given as UTF-8, stored without decoding it when it
    // is valid UTF-8 too short to be cut (a long sheet read from a database
    // gets its texts in UTF-8).
    void setTextUtf8(unsigned row, unsigned column, std::string_view utf8);
    void setNumber(unsigned row, unsigned column, double value); // NaN/Inf: cleared
    void setInteger(unsigned row, unsigned column, long long value);
    // A serial day number with the format dd.mm.yyyy unless the cell already
    // has a date format; dates before 1900-03-01 are written as text.
    void setDate(unsigned row, unsigned column, QDate date);
    // Empties a cell; its formatting stays.
    void clear(unsigned row, unsigned column);

    void setBold(unsigned row, unsigned column);
    // Bold for every cell of the row, and for cells written into it later.
    void setRowBold(unsigned row);
    // Width in characters of the default font's digits (0 to 255).
    void setColumnWidth(unsigned column, double characters);
    // Text in the column wraps: existing cells and cells written later.
    void setColumnWrap(unsigned column);
    void setCellWrap(unsigned row, unsigned column);

    // The page set-up: orientation, paper size (A4 unless the sheet has one),
    // scaling, print titles and footer. What the sheet had before in other
    // respects (margins, print options, a header) stays.
    void setPageSetup(const PageSetup& setup);
    // Filter buttons on the first row of the range (its titles), for the rows
    // below them; replaces the sheet's filter range.
    void setAutoFilter(unsigned firstRow, unsigned firstColumn, unsigned lastRow, unsigned lastColumn);

    // The page set-up as stored; an orientation decided by width reads as
    // ByWidth until the workbook is saved.
    PageSetup pageSetup() const;

    // For a long sheet read from a database: rows first to last are filled
    // while the workbook is saved, fill(row) writing one row's cells through
    // this sheet's setters, and each is written out and dropped once filled,
    // so the sheet never holds them all. Their texts are stored in their cells
    // (not shared); they may use columns up to lastColumn. first must come
    // after the rows the sheet holds. A sheet with such rows is saved once,
    // on the thread that fills them; an error fill raises ends the save.
    void streamRows(unsigned first, unsigned last, unsigned lastColumn,
                    std::function<void(unsigned row)> fill);

    CellValue cell(unsigned row, unsigned column) const;
    bool isBold(unsigned row, unsigned column) const;
    bool isWrapped(unsigned row, unsigned column) const;
    // The cell's number format code ("General" for none).
    QString numberFormat(unsigned row, unsigned column) const;
    // The stored column width (in the file's units), if the column has one.
    std::optional<double> columnWidth(unsigned column) const;
    // The highest row holding a cell, 0 for none.
    unsigned lastRow() const;

private:
    friend struct detail::WorkbookModel;
    // Stores a text already cut and valid UTF-8, inline while the rows stream.
    void putText(unsigned row, unsigned column, std::string_view utf8);
    Worksheet(detail::WorkbookModel* book, detail::SheetModel* sheet) : book_(book), sheet_(sheet) {}
    detail::WorkbookModel* book_;
    detail::SheetModel* sheet_;
};

class Workbook {
public:
    // A new workbook holding exactly one empty worksheet, "Лист1".
    static Workbook blank();
    // A new workbook of empty worksheets "Лист1" to "ЛистN" (1 to 255).
    static Workbook blank(int sheets);
    // A copy of a template (.xlsx or .xltx) in memory; the file is only read.
    // Everything not written later is kept. Raises rt::Error for a broken,
    // hostile or macro-enabled file, rt::IoError when it cannot be read.
    static Workbook open(const QString& path, const LoadLimits& limits = {});

    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;
    ~Workbook();

    int sheetCount() const;
    Worksheet& sheet(int index); // 0-based; raises rt::Error when out of range
    const Worksheet& sheet(int index) const;

    // Writes the workbook to path (replacing it) through a temporary file in
    // the same folder. Raises rt::IoError / rt::Error.
    void save(const QString& path) const;

    // How many texts were cut to kMaxTextLength so far.
    int truncatedTexts() const;

    // The deflate level (0 to 9) every save() compresses the parts at. The
    // program keeps the default, 1: a large list saves in about 0.6 of the
    // time it takes at zlib's usual 6, for a file about a third larger.
    // Benchmarks compare at other levels.
    static constexpr int kDefaultDeflateLevel = 1;
    static void setDeflateLevel(int level); // clamped to 0..9
    static int deflateLevel();

    // Replaces write(2) for the files every save() writes, for tests that make
    // the disk fail (write a part, then fail with ENOSPC...); null puts write(2)
    // back. A plain function: saves may run on another thread.
    using WriteFunction = ssize_t (*)(int fd, const void* data, std::size_t size);
    static void setWriteFunction(WriteFunction write);

private:
    explicit Workbook(std::unique_ptr<detail::WorkbookModel> model);
    std::unique_ptr<detail::WorkbookModel> d_;
};

} // namespace rt::xlsx
