#pragma once

// Internal: the in-memory form of a workbook. Every part except the cells of
// the worksheets and the shared strings is kept as a DOM or as raw bytes; the
// cells are held compactly per row and streamed at save time.

#include "runtime/xlsx/Workbook.h"

#include <pugixml.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rt::xlsx::detail {

enum class Kind : std::uint8_t { Blank, Shared, Number, Integer, Raw, Inline };

struct Cell {
    std::uint16_t column;
    Kind kind;
    std::uint32_t style;
    union {
        double number;
        long long integer;
        std::uint32_t index; // shared string, raw cell or inline text
    } v;
};

// A template cell the engine does not model (formula, boolean, error, inline
// or formula string): its parts kept as they were.
struct RawCell {
    std::string type;    // t attribute, may be empty
    std::string attrs;   // other attributes, serialized (leading blanks)
    std::string formula; // the <f> element, serialized
    std::string value;   // the <v> element, serialized
    std::string body;    // the remaining children, serialized
    int sharedIndex = -1;
    bool sharedMaster = false;
};

struct Row {
    std::uint32_t r;
    std::uint32_t style = 0;
    bool customFormat = false;
    std::uint32_t extra = 0; // 1-based index into SheetModel::rowAttrs, 0: none
    std::vector<Cell> cells;
};

// The shared strings: their bytes kept in large blocks rather than one
// allocation each, and found again through an open-addressing table of
// indexes, so that a sheet of a hundred thousand texts adds and frees them
// in a few hundred allocations.
class SharedStrings {
public:
    void load(const std::string& bytes, const std::string& partName, int maxDepth);
    // The index of the plain text, added when it is not there yet.
    std::uint32_t add(std::string_view text);
    std::uint32_t size() const { return static_cast<std::uint32_t>(items_.size()); }
    QString text(std::uint32_t index) const;
    // Plain text, or the inner XML of a rich item; valid while this lives.
    std::string_view item(std::uint32_t index) const { return items_[index]; }
    bool isRaw(std::uint32_t index) const { return raw_[index] != 0; }
    const std::string& prefix() const { return prefix_; }
    const std::string& rootAttrs() const { return rootAttrs_; }

private:
    std::string_view store(std::string_view text);
    void push(std::string_view text, bool raw);
    void index(std::uint32_t item);
    void grow();

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr; // the unused rest of the last block
    size_t left_ = 0;
    std::vector<std::string_view> items_;
    std::vector<std::uint8_t> raw_;
    std::vector<size_t> hashes_;       // per item (raw items: unused)
    std::vector<std::uint32_t> slots_; // item + 1, 0 empty; size a power of two
    size_t indexed_ = 0;
    std::string prefix_;
    std::string rootAttrs_ = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
};

class Styles {
public:
    void load(const std::string& bytes, const std::string& partName, int maxDepth);
    std::string save() const;
    std::uint32_t count() const { return static_cast<std::uint32_t>(xfs_.size()); }

    std::uint32_t bold(std::uint32_t xf);
    std::uint32_t wrap(std::uint32_t xf);
    std::uint32_t date(std::uint32_t xf);

    bool isBold(std::uint32_t xf) const;
    bool isWrapped(std::uint32_t xf) const;
    bool isDate(std::uint32_t xf) const;
    QString formatCode(std::uint32_t xf) const;
    // The maximum digit width, in pixels, of the default font.
    int maxDigitWidth() const;

private:
    pugi::xml_node ensure(const char* local);
    std::uint32_t copyXf(std::uint32_t xf);
    void updateCount(pugi::xml_node list, size_t count);

    pugi::xml_document doc_;
    std::string p_;
    pugi::xml_node fontsNode_, xfsNode_, numFmtsNode_;
    std::vector<pugi::xml_node> xfs_, fonts_;
    std::map<std::uint64_t, std::uint32_t> cache_;
    std::map<std::uint32_t, std::uint32_t> boldFonts_;
    int dateFormatId_ = -1;
};

// The texts of the cells filled while a sheet streams, one after another in
// one buffer (kept from one batch of rows to the next) rather than a string
// each.
class InlineTexts {
public:
    std::uint32_t add(std::string_view text)
    {
        spans_.push_back({bytes_.size(), text.size()});
        bytes_.append(text);
        return static_cast<std::uint32_t>(spans_.size() - 1);
    }
    std::string_view operator[](std::uint32_t index) const
    {
        const auto [at, size] = spans_[index];
        return std::string_view(bytes_).substr(at, size);
    }
    void clear()
    {
        bytes_.clear();
        spans_.clear();
    }

private:
    std::string bytes_;
    std::vector<std::pair<size_t, size_t>> spans_;
};

struct SheetModel {
    std::string partName;
    pugi::xml_node entry; // <sheet> in the workbook part
    pugi::xml_document doc;
    std::string prefix;
    std::vector<Row> rows;
    std::vector<RawCell> raws;
    std::vector<std::string> rowAttrs;
    std::vector<std::uint32_t> columnStyles; // per column from <cols>, index 0 unused
    bool hasFormulas = false;
    bool orientByWidth = false; // the orientation is decided at save time
    // Rows filled while the sheet is saved (Worksheet::streamRows): while
    // streaming, the texts written go to inlines, dropped with their rows.
    std::function<void(unsigned)> fill;
    unsigned fillFirst = 0, fillLast = 0, fillLastColumn = 0;
    bool streaming = false;
    bool filledOnce = false; // its rows were filled (and dropped) by a save
    InlineTexts inlines;

    Row& row(unsigned r);
    const Row* findRow(unsigned r) const;
    Cell& cell(Row& row, unsigned column, const Styles& styles);
    const Cell* findCell(unsigned r, unsigned column) const;
    void refreshColumnStyles();
    pugi::xml_node isolateColumn(unsigned column, int maxDigitWidth);
    pugi::xml_node ensureChild(const char* local);
};

class PartStream;
struct WorkbookModel;

// Appends the next bytes of a part to its argument; false at the part's end.
using PartPull = std::function<bool(std::string&)>;
// Reads a worksheet part as it comes: its cells into the compact rows, the
// rest as a DOM.
void loadSheet(SheetModel& sheet, const PartPull& more, WorkbookModel& book);
// Recomputes <dimension> and returns the stream that writes the sheet part;
// rows holding wrapped text get the height their text needs (RowHeight.h).
std::unique_ptr<PartStream> sheetStream(SheetModel& sheet, const Styles& styles,
                                        const SharedStrings& strings);
std::unique_ptr<PartStream> stringsStream(const SharedStrings& strings);
// A part whose bytes make() gives when the archive comes to write it.
std::unique_ptr<PartStream> lateStream(std::function<std::string()> make);
// Writes the orientation of a sheet whose page set-up leaves it to the width
// of its columns (PageSetup.cpp).
void decideOrientation(SheetModel& sheet, int maxDigitWidth);

struct WorkbookModel {
    LoadLimits limits;
    pugi::xml_document contentTypes;
    std::map<std::string, std::string> rawParts; // passed through unchanged
    std::string rootRelsPart;                    // _rels/.rels as stored (also in rawParts)
    std::string workbookPart;
    pugi::xml_document workbook;
    std::string workbookRelsPart;
    pugi::xml_document workbookRels;
    std::string stylesPart;
    Styles styles;
    std::string stringsPart;
    SharedStrings strings;
    std::uint32_t loadedStrings = 0; // how many strings the template's part held
    std::vector<std::unique_ptr<SheetModel>> sheets;
    std::vector<std::unique_ptr<Worksheet>> handles;
    bool date1904 = false;
    bool hasFormulas = false;
    int truncated = 0;

    Worksheet* makeHandle(SheetModel* sheet) { return new Worksheet(this, sheet); }
};

} // namespace rt::xlsx::detail
