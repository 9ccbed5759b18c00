// Streaming the worksheet and shared-strings parts at save time.

#include "runtime/core/Error.h"
#include "runtime/xlsx/Model.h"
#include "runtime/xlsx/Package.h"
#include "runtime/xlsx/RowHeight.h"
#include "runtime/xlsx/SheetInternal.h"
#include "runtime/xlsx/Xml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace rt::xlsx::detail {

namespace {

template <typename T> void appendNumber(std::string& out, T value)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

// A part produced in phases (0 head, 1 items, 2 tail, 3 done) into a buffer
// that read() drains; produce() appends the next piece.
class PhasedStream : public PartStream {
public:
    void rewind() override
    {
        phase_ = 0;
        next_ = 0;
        buf_.clear();
        pos_ = 0;
    }

    size_t read(char* out, size_t len) override
    {
        while (buf_.size() - pos_ < len && phase_ < 3)
            produce();
        const size_t n = std::min(len, buf_.size() - pos_);
        std::memcpy(out, buf_.data() + pos_, n);
        pos_ += n;
        if (pos_ == buf_.size()) {
            buf_.clear();
            pos_ = 0;
        } else if (pos_ > (1u << 20)) {
            buf_.erase(0, pos_);
            pos_ = 0;
        }
        return n;
    }

protected:
    virtual void produce() = 0;

    int phase_ = 0;
    size_t next_ = 0;
    std::string buf_;

private:
    size_t pos_ = 0;
};

// Whether a row's other attributes (serialized) mark its height as set by hand.
bool hasCustomHeight(std::string_view attrs)
{
    return attrs.find(" customHeight=\"1\"") != std::string_view::npos ||
           attrs.find(" customHeight=\"true\"") != std::string_view::npos;
}

// The row's other attributes without its height, for a row given a new one.
std::string withoutHeight(std::string attrs)
{
    if (const size_t at = attrs.find(" ht=\""); at != std::string::npos)
        attrs.erase(at, attrs.find('"', at + 5) + 1 - at);
    return attrs;
}

// The heights (in points) that rows holding wrapped text need, one per row
// of the sheet, 0 where the row keeps the height the template set for it or needs
// no more than one line. A template's height not marked custom is what its
// program last laid out, and gives way.
std::vector<float> wrappedRowHeights(const SheetModel& sheet, const Styles& styles,
                                     const SharedStrings& strings)
{
    std::vector<float> heights;
    // Per style: -1 not looked at yet, else bit 0 wraps, bit 1 bold.
    std::vector<std::int8_t> looks(styles.count(), -1);
    auto look = [&](std::uint32_t xf) -> int {
        if (xf >= looks.size())
            return 0;
        if (looks[xf] < 0)
            looks[xf] =
                static_cast<std::int8_t>((styles.isWrapped(xf) ? 1 : 0) | (styles.isBold(xf) ? 2 : 0));
        return looks[xf];
    };
    const pugi::xml_node root = sheet.doc.document_element();
    const pugi::xml_node format = child(root, "sheetFormatPr");
    const int mdw = styles.maxDigitWidth();
    double defaultWidth = attrDouble(attr(format, "defaultColWidth"), 0);
    if (defaultWidth <= 0)
        defaultWidth = std::trunc((attrDouble(attr(format, "baseColWidth"), 8) * mdw + 5) / mdw * 256) / 256;
    double lineHeight = attrDouble(attr(format, "defaultRowHeight"), 0);
    if (lineHeight <= 0)
        lineHeight = 15;
    std::vector<double> widths; // per column, index 0 unused; past the end: the default
    for (pugi::xml_node c = child(root, "cols").first_child(); c; c = c.next_sibling()) {
        if (localName(c.name()) != "col" || !attr(c, "width"))
            continue;
        const unsigned lo = std::max(1u, attr(c, "min").as_uint());
        const unsigned hi = std::min(kMaxColumns, attr(c, "max").as_uint());
        if (lo > hi || hi > 4096)
            continue;
        if (widths.size() <= hi)
            widths.resize(hi + 1, -1);
        std::fill(widths.begin() + lo, widths.begin() + hi + 1, attrDouble(attr(c, "width"), defaultWidth));
    }
    auto width = [&](unsigned column) {
        return column < widths.size() && widths[column] >= 0 ? widths[column] : defaultWidth;
    };

    for (size_t i = 0; i < sheet.rows.size(); ++i) {
        const Row& row = sheet.rows[i];
        if (row.extra && hasCustomHeight(sheet.rowAttrs[row.extra - 1]))
            continue; // the height the template set stays
        int lines = 1;
        for (const Cell& c : row.cells) {
            if (c.kind != Kind::Shared || strings.isRaw(c.v.index) || (look(c.style) & 1) == 0)
                continue;
            lines = std::max(lines,
                             wrappedLineCount(strings.item(c.v.index), columnTextPixels(width(c.column), mdw),
                                              mdw, (look(c.style) & 2) != 0));
        }
        if (lines > 1) {
            if (heights.empty())
                heights.resize(sheet.rows.size(), 0);
            // A row of one line has room above and below its text; each
            // further line adds the font's own line height, about three
            // quarters of that row (as LibreOffice lays out wrapped text, the
            // program these workbooks open in). 409 points is the format's limit.
            const double height = lineHeight * (0.24 + 0.76 * lines);
            heights[i] = static_cast<float>(std::min(409.0, std::ceil(height * 4) / 4));
        }
    }
    return heights;
}

class SheetStream : public PhasedStream {
public:
    SheetStream(const SheetModel& sheet, std::string head, std::string tail, std::vector<float> heights)
        : sheet_(sheet), head_(std::move(head)), tail_(std::move(tail)), heights_(std::move(heights))
    {
        const std::string& p = sheet.prefix;
        rowOpen_ = "<" + p + "row r=\"";
        rowClose_ = "</" + p + "row>";
        cellOpen_ = "<" + p + "c r=\"";
        cellClose_ = "</" + p + "c>";
        vOpen_ = "<" + p + "v>";
        vClose_ = "</" + p + "v>";
    }

private:
    void produce() override
    {
        if (phase_ == 0) {
            buf_ += head_;
            phase_ = 1;
            return;
        }
        if (phase_ == 1) {
            const auto& rows = sheet_.rows;
            const size_t target = buf_.size() + (256u << 10);
            while (next_ < rows.size() && buf_.size() < target) {
                writeRow(rows[next_], next_ < heights_.size() ? heights_[next_] : 0);
                ++next_;
            }
            if (next_ == rows.size())
                phase_ = 2;
            return;
        }
        buf_ += tail_;
        phase_ = 3;
    }

    void writeRow(const Row& row, float height)
    {
        if (row.cells.empty() && row.style == 0 && !row.customFormat && row.extra == 0)
            return;
        char digits[16];
        const auto res = std::to_chars(digits, digits + sizeof digits, row.r);
        const std::string_view rowDigits(digits, static_cast<size_t>(res.ptr - digits));
        buf_ += rowOpen_;
        buf_ += rowDigits;
        buf_ += '"';
        if (row.style != 0) {
            buf_ += " s=\"";
            appendNumber(buf_, row.style);
            buf_ += '"';
        }
        if (row.customFormat)
            buf_ += " customFormat=\"1\"";
        if (row.extra && height > 0)
            buf_ += withoutHeight(sheet_.rowAttrs[row.extra - 1]); // a height that was only a cache
        else if (row.extra)
            buf_ += sheet_.rowAttrs[row.extra - 1];
        if (height > 0) {
            buf_ += " ht=\"";
            appendNumber(buf_, height);
            buf_ += '"';
        }
        if (row.cells.empty()) {
            buf_ += "/>";
            return;
        }
        buf_ += '>';
        for (const Cell& c : row.cells) {
            buf_ += cellOpen_;
            appendColumnName(buf_, c.column);
            buf_ += rowDigits;
            buf_ += '"';
            if (c.style != 0) {
                buf_ += " s=\"";
                appendNumber(buf_, c.style);
                buf_ += '"';
            }
            switch (c.kind) {
            case Kind::Blank:
                buf_ += "/>";
                continue;
            case Kind::Shared:
                buf_ += " t=\"s\">";
                buf_ += vOpen_;
                appendNumber(buf_, c.v.index);
                break;
            case Kind::Number:
                buf_ += '>';
                buf_ += vOpen_;
                appendNumber(buf_, c.v.number);
                break;
            case Kind::Integer:
                buf_ += '>';
                buf_ += vOpen_;
                appendNumber(buf_, c.v.integer);
                break;
            case Kind::Raw: {
                // A formula is written without its last result, so that every
                // reader computes it anew from the cells written since.
                const RawCell& raw = sheet_.raws[c.v.index];
                const bool formula = !raw.formula.empty();
                if (!raw.type.empty() && !formula)
                    appendAttr(buf_, "t", raw.type.c_str());
                buf_ += raw.attrs;
                if (!formula && raw.value.empty() && raw.body.empty()) {
                    buf_ += "/>";
                } else {
                    buf_ += '>';
                    buf_ += raw.formula;
                    if (!formula)
                        buf_ += raw.value;
                    buf_ += raw.body;
                    buf_ += cellClose_;
                }
                continue;
            }
            }
            buf_ += vClose_;
            buf_ += cellClose_;
        }
        buf_ += rowClose_;
    }

    const SheetModel& sheet_;
    std::string head_, tail_;
    std::vector<float> heights_;
    std::string rowOpen_, rowClose_, cellOpen_, cellClose_, vOpen_, vClose_;
};

class StringsStream : public PhasedStream {
public:
    explicit StringsStream(const SharedStrings& s) : s_(s) {}

private:
    void produce() override
    {
        const std::string& p = s_.prefix();
        if (phase_ == 0) {
            buf_ = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + p + "sst" +
                   s_.rootAttrs() + " uniqueCount=\"";
            appendNumber(buf_, s_.size());
            buf_ += "\">";
            phase_ = 1;
            return;
        }
        if (phase_ == 1) {
            const size_t target = buf_.size() + (256u << 10);
            while (next_ < s_.size() && buf_.size() < target) {
                const std::string_view item = s_.item(next_);
                buf_ += '<';
                buf_ += p;
                buf_ += "si>";
                if (s_.isRaw(next_)) {
                    buf_ += item;
                } else {
                    buf_ += '<';
                    buf_ += p;
                    buf_ += 't';
                    const bool blanks = !item.empty() && (std::strchr(" \t\n\r", item.front()) != nullptr ||
                                                          std::strchr(" \t\n\r", item.back()) != nullptr);
                    if (blanks)
                        buf_ += " xml:space=\"preserve\"";
                    buf_ += '>';
                    appendEscapedText(buf_, item);
                    buf_ += "</";
                    buf_ += p;
                    buf_ += "t>";
                }
                buf_ += "</";
                buf_ += p;
                buf_ += "si>";
                ++next_;
            }
            if (next_ == s_.size())
                phase_ = 2;
            return;
        }
        buf_ += "</" + p + "sst>";
        phase_ = 3;
    }

    const SharedStrings& s_;
};

} // namespace

std::unique_ptr<PartStream> sheetStream(SheetModel& sheet, const Styles& styles, const SharedStrings& strings)
{
    unsigned minRow = 0, maxRow = 0, minCol = 0, maxCol = 0;
    for (const Row& row : sheet.rows) {
        if (row.cells.empty())
            continue;
        if (minRow == 0)
            minRow = row.r;
        maxRow = row.r;
        const unsigned lo = row.cells.front().column, hi = row.cells.back().column;
        minCol = minCol == 0 ? lo : std::min(minCol, lo);
        maxCol = std::max(maxCol, hi);
    }
    std::string ref;
    if (minRow == 0) {
        ref = "A1";
    } else {
        appendColumnName(ref, minCol);
        appendNumber(ref, minRow);
        if (minRow != maxRow || minCol != maxCol) {
            ref += ':';
            appendColumnName(ref, maxCol);
            appendNumber(ref, maxRow);
        }
    }
    pugi::xml_node dimension = sheet.ensureChild("dimension");
    (attr(dimension, "ref") ? attr(dimension, "ref") : dimension.append_attribute("ref"))
        .set_value(ref.c_str());

    const std::string text = serialize(sheet.doc);
    const size_t at = text.find(kMarker);
    if (at == std::string::npos)
        throw Error(u"Внутренняя ошибка: не найдено место данных листа"_s);
    return std::make_unique<SheetStream>(sheet, text.substr(0, at), text.substr(at + kMarker.size()),
                                         wrappedRowHeights(sheet, styles, strings));
}

std::unique_ptr<PartStream> stringsStream(const SharedStrings& strings)
{
    return std::make_unique<StringsStream>(strings);
}

} // namespace rt::xlsx::detail
