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
        if (pos_ == buf_.size() && phase_ == 3) {
            // Done: the buffer goes now, not with the archive's other parts.
            std::string().swap(buf_);
            pos_ = 0;
        } else if (pos_ == buf_.size()) {
            buf_.clear();
            pos_ = 0;
        } else if (pos_ > (64u << 10)) {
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

// <t>text</t>, its blanks at either end kept.
void appendTextElement(std::string& out, const std::string& prefix, std::string_view text)
{
    out += '<';
    out += prefix;
    out += 't';
    const bool blanks = !text.empty() && (std::strchr(" \t\n\r", text.front()) != nullptr ||
                                          std::strchr(" \t\n\r", text.back()) != nullptr);
    if (blanks)
        out += " xml:space=\"preserve\"";
    out += '>';
    appendEscapedText(out, text);
    out += "</";
    out += prefix;
    out += "t>";
}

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

// The height (in points) that a row holding wrapped text needs, 0 where the
// row keeps the height the template set for it or needs no more than one
// line. A template's height not marked custom is what its program last laid
// out, and gives way.
class WrappedRowHeight {
public:
    WrappedRowHeight(const SheetModel& sheet, const Styles& styles, const SharedStrings& strings)
        : sheet_(sheet), styles_(styles), strings_(strings), mdw_(styles.maxDigitWidth())
    {
        const pugi::xml_node root = sheet.doc.document_element();
        const pugi::xml_node format = child(root, "sheetFormatPr");
        defaultWidth_ = attrDouble(attr(format, "defaultColWidth"), 0);
        if (defaultWidth_ <= 0)
            defaultWidth_ =
                std::trunc((attrDouble(attr(format, "baseColWidth"), 8) * mdw_ + 5) / mdw_ * 256) / 256;
        lineHeight_ = attrDouble(attr(format, "defaultRowHeight"), 0);
        if (lineHeight_ <= 0)
            lineHeight_ = 15;
        for (pugi::xml_node c = child(root, "cols").first_child(); c; c = c.next_sibling()) {
            if (localName(c.name()) != "col" || !attr(c, "width"))
                continue;
            const unsigned lo = std::max(1u, attr(c, "min").as_uint());
            const unsigned hi = std::min(kMaxColumns, attr(c, "max").as_uint());
            if (lo > hi || hi > 4096)
                continue;
            if (widths_.size() <= hi)
                widths_.resize(hi + 1, -1);
            std::fill(widths_.begin() + lo, widths_.begin() + hi + 1,
                      attrDouble(attr(c, "width"), defaultWidth_));
        }
    }

    float operator()(const Row& row)
    {
        if (row.extra && hasCustomHeight(sheet_.rowAttrs[row.extra - 1]))
            return 0; // the height the template set stays
        int lines = 1;
        for (const Cell& c : row.cells) {
            std::string_view text;
            if (c.kind == Kind::Shared && !strings_.isRaw(c.v.index))
                text = strings_.item(c.v.index);
            else if (c.kind == Kind::Inline)
                text = sheet_.inlines[c.v.index];
            else
                continue;
            const int look = this->look(c.style);
            if ((look & 1) == 0)
                continue;
            lines = std::max(lines, wrappedLineCount(text, columnTextPixels(width(c.column), mdw_), mdw_,
                                                     (look & 2) != 0));
        }
        if (lines == 1)
            return 0;
        // A row of one line has room above and below its text; each further
        // line adds the font's own line height, about three quarters of that
        // row (as LibreOffice lays out wrapped text, the program these
        // workbooks open in). 409 points is the format's limit.
        const double height = lineHeight_ * (0.24 + 0.76 * lines);
        return static_cast<float>(std::min(409.0, std::ceil(height * 4) / 4));
    }

private:
    // Per style: bit 0 wraps, bit 1 bold.
    int look(std::uint32_t xf)
    {
        if (xf >= styles_.count())
            return 0;
        if (looks_.size() < styles_.count())
            looks_.resize(styles_.count(), -1); // a style added since
        if (looks_[xf] < 0)
            looks_[xf] =
                static_cast<std::int8_t>((styles_.isWrapped(xf) ? 1 : 0) | (styles_.isBold(xf) ? 2 : 0));
        return looks_[xf];
    }

    double width(unsigned column) const
    {
        return column < widths_.size() && widths_[column] >= 0 ? widths_[column] : defaultWidth_;
    }

    const SheetModel& sheet_;
    const Styles& styles_;
    const SharedStrings& strings_;
    int mdw_;
    double defaultWidth_ = 0, lineHeight_ = 15;
    std::vector<double> widths_; // per column, index 0 unused; past the end: the default
    std::vector<std::int8_t> looks_;
};

class SheetStream : public PhasedStream {
public:
    SheetStream(SheetModel& sheet, std::string head, std::string tail, WrappedRowHeight heights)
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

    void rewind() override
    {
        // Rows already filled and dropped cannot be filled again.
        if (filled_ != 0)
            throw Error(u"Лист, строки которого заполняются при записи, записывается один раз"_s);
        PhasedStream::rewind();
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
            const size_t target = buf_.size() + (64u << 10);
            while (next_ < rows.size() && buf_.size() < target) {
                writeRow(rows[next_], heights_(rows[next_]));
                ++next_;
            }
            if (next_ < rows.size())
                return;
            if (!sheet_.fill || filled_ > sheet_.fillLast) {
                if (sheet_.fill) {
                    // The rows filled are gone with their room.
                    std::vector<Row>().swap(sheet_.rows);
                    sheet_.inlines = InlineTexts();
                }
                phase_ = 2;
                return;
            }
            // The held rows are written: the next rows of the source take
            // their place, a buffer's worth at a time.
            sheet_.rows.clear();
            sheet_.inlines.clear();
            next_ = 0;
            if (filled_ == 0) {
                filled_ = sheet_.fillFirst;
                sheet_.filledOnce = true;
            }
            struct Streaming {
                bool& on;
                explicit Streaming(bool& flag) : on(flag) { on = true; }
                ~Streaming() { on = false; }
            } streaming(sheet_.streaming);
            for (unsigned n = 0; n < 64 && filled_ <= sheet_.fillLast; ++n)
                sheet_.fill(filled_++);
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
            case Kind::Inline:
                buf_ += " t=\"inlineStr\"><";
                buf_ += sheet_.prefix;
                buf_ += "is>";
                appendTextElement(buf_, sheet_.prefix, sheet_.inlines[c.v.index]);
                buf_ += "</";
                buf_ += sheet_.prefix;
                buf_ += "is>";
                buf_ += cellClose_;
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

    SheetModel& sheet_;
    std::string head_, tail_;
    WrappedRowHeight heights_;
    unsigned filled_ = 0; // the next row of the source to fill, 0 before the first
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
                    appendTextElement(buf_, p, item);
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

class LateStream : public PhasedStream {
public:
    explicit LateStream(std::function<std::string()> make) : make_(std::move(make)) {}

private:
    void produce() override
    {
        buf_ += make_();
        phase_ = 3;
    }

    std::function<std::string()> make_;
};

} // namespace

std::unique_ptr<PartStream> sheetStream(SheetModel& sheet, const Styles& styles, const SharedStrings& strings)
{
    if (sheet.filledOnce)
        throw Error(u"Лист, строки которого заполняются при записи, записывается один раз"_s);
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
    if (sheet.fill) {
        // The rows filled at save time: the extent they were declared with.
        if (minRow == 0)
            minRow = sheet.fillFirst, minCol = 1;
        maxRow = sheet.fillLast;
        maxCol = std::max(maxCol, sheet.fillLastColumn);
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
                                         WrappedRowHeight(sheet, styles, strings));
}

std::unique_ptr<PartStream> stringsStream(const SharedStrings& strings)
{
    return std::make_unique<StringsStream>(strings);
}

std::unique_ptr<PartStream> lateStream(std::function<std::string()> make)
{
    return std::make_unique<LateStream>(std::move(make));
}

} // namespace rt::xlsx::detail
