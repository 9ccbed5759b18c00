#include "runtime/core/Error.h"
#include "runtime/xlsx/Model.h"
#include "runtime/xlsx/Package.h"
#include "runtime/xlsx/Xml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace rt::xlsx::detail {

namespace {

constexpr std::string_view kMarker = "@@talven:sheetData@@";

[[noreturn]] void badSheet(const std::string& part, const QString& what)
{
    throw Error(
        u"Файл книги повреждён или недопустим: часть %1: %2"_s.arg(QString::fromStdString(part), what));
}

// Elements of a worksheet in the order the schema requires.
const char* const kSheetOrder[] = {"sheetPr",
                                   "dimension",
                                   "sheetViews",
                                   "sheetFormatPr",
                                   "cols",
                                   "sheetData",
                                   "sheetCalcPr",
                                   "sheetProtection",
                                   "protectedRanges",
                                   "scenarios",
                                   "autoFilter",
                                   "sortState",
                                   "dataConsolidate",
                                   "customSheetViews",
                                   "mergeCells",
                                   "phoneticPr",
                                   "conditionalFormatting",
                                   "dataValidations",
                                   "hyperlinks",
                                   "printOptions",
                                   "pageMargins",
                                   "pageSetup",
                                   "headerFooter",
                                   "rowBreaks",
                                   "colBreaks",
                                   "customProperties",
                                   "cellWatches",
                                   "ignoredErrors",
                                   "smartTags",
                                   "drawing",
                                   "legacyDrawing",
                                   "legacyDrawingHF",
                                   "drawingHF",
                                   "picture",
                                   "oleObjects",
                                   "controls",
                                   "webPublishItems",
                                   "tableParts",
                                   "extLst"};

int orderOf(std::string_view local)
{
    for (size_t i = 0; i < std::size(kSheetOrder); ++i)
        if (local == kSheetOrder[i])
            return static_cast<int>(i);
    return -1;
}

void appendAttr(std::string& out, const char* name, const char* value)
{
    out += ' ';
    out += name;
    out += "=\"";
    appendEscapedAttr(out, value);
    out += '"';
}

template <typename T> void appendNumber(std::string& out, T value)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

} // namespace

// ---------------------------------------------------------------------------

Row& SheetModel::row(unsigned r)
{
    if (rows.empty() || rows.back().r < r) {
        rows.push_back(Row{r, 0, false, 0, {}});
        return rows.back();
    }
    auto it = std::lower_bound(rows.begin(), rows.end(), r, [](const Row& a, unsigned v) { return a.r < v; });
    if (it != rows.end() && it->r == r)
        return *it;
    return *rows.insert(it, Row{r, 0, false, 0, {}});
}

const Row* SheetModel::findRow(unsigned r) const
{
    auto it = std::lower_bound(rows.begin(), rows.end(), r, [](const Row& a, unsigned v) { return a.r < v; });
    return it != rows.end() && it->r == r ? &*it : nullptr;
}

Cell& SheetModel::cell(Row& row, unsigned column, const Styles&)
{
    auto& cells = row.cells;
    if (cells.empty() || cells.back().column < column) {
        const std::uint32_t style = row.customFormat               ? row.style
                                    : column < columnStyles.size() ? columnStyles[column]
                                                                   : 0;
        Cell c{static_cast<std::uint16_t>(column), Kind::Blank, style, {}};
        c.v.integer = 0;
        cells.push_back(c);
        return cells.back();
    }
    auto it = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const Cell& a, unsigned v) { return a.column < v; });
    if (it != cells.end() && it->column == column)
        return *it;
    const std::uint32_t style = row.customFormat               ? row.style
                                : column < columnStyles.size() ? columnStyles[column]
                                                               : 0;
    Cell c{static_cast<std::uint16_t>(column), Kind::Blank, style, {}};
    c.v.integer = 0;
    return *cells.insert(it, c);
}

const Cell* SheetModel::findCell(unsigned r, unsigned column) const
{
    const Row* row = findRow(r);
    if (!row)
        return nullptr;
    auto it = std::lower_bound(row->cells.begin(), row->cells.end(), column,
                               [](const Cell& a, unsigned v) { return a.column < v; });
    return it != row->cells.end() && it->column == column ? &*it : nullptr;
}

pugi::xml_node SheetModel::ensureChild(const char* local)
{
    pugi::xml_node root = doc.document_element();
    if (pugi::xml_node n = child(root, local))
        return n;
    const int mine = orderOf(local);
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        const int theirs = orderOf(localName(n.name()));
        if (theirs > mine)
            return root.insert_child_before((prefix + local).c_str(), n);
    }
    return root.append_child((prefix + local).c_str());
}

void SheetModel::refreshColumnStyles()
{
    columnStyles.clear();
    const pugi::xml_node cols = child(doc.document_element(), "cols");
    for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling()) {
        if (localName(c.name()) != "col")
            continue;
        const unsigned lo = std::max(1u, attr(c, "min").as_uint());
        const unsigned hi = std::min(kMaxColumns, attr(c, "max").as_uint());
        const std::uint32_t style = attr(c, "style").as_uint();
        if (style == 0 || lo > hi)
            continue;
        if (columnStyles.size() <= hi)
            columnStyles.resize(hi + 1, 0);
        std::fill(columnStyles.begin() + lo, columnStyles.begin() + hi + 1, style);
    }
}

// The <col> element that covers exactly this column, splitting a range when needed.
pugi::xml_node SheetModel::isolateColumn(unsigned column, int mdw)
{
    pugi::xml_node cols = ensureChild("cols");
    pugi::xml_node before;
    for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling()) {
        if (localName(c.name()) != "col")
            continue;
        const unsigned lo = attr(c, "min").as_uint();
        const unsigned hi = attr(c, "max").as_uint();
        if (column < lo) {
            before = c;
            break;
        }
        if (column > hi)
            continue;
        if (lo < column) {
            pugi::xml_node left = cols.insert_copy_before(c, c);
            attr(left, "max").set_value(column - 1);
            attr(c, "min").set_value(column);
        }
        if (column < hi) {
            pugi::xml_node right = cols.insert_copy_after(c, c);
            attr(right, "min").set_value(column + 1);
            attr(c, "max").set_value(column);
        }
        return c;
    }
    pugi::xml_node c = before ? cols.insert_child_before((prefix + "col").c_str(), before)
                              : cols.append_child((prefix + "col").c_str());
    c.append_attribute("min").set_value(column);
    c.append_attribute("max").set_value(column);
    // A new column keeps the sheet's default width.
    const pugi::xml_node format = child(doc.document_element(), "sheetFormatPr");
    double width = attrDouble(attr(format, "defaultColWidth"), 0);
    if (width <= 0) {
        const double base = attrDouble(attr(format, "baseColWidth"), 8);
        width = std::trunc((base * mdw + 5) / mdw * 256) / 256;
    }
    setAttrDouble(c, "width", width);
    return c;
}

// ---------------------------------------------------------------------------

void loadSheet(SheetModel& sheet, const std::string& bytes, WorkbookModel& book)
{
    const std::string& part = sheet.partName;
    parseXml(sheet.doc, bytes, part, book.limits.maxDepth);
    const pugi::xml_node root = sheet.doc.document_element();
    if (localName(root.name()) != "worksheet")
        badSheet(part, u"это не рабочий лист"_s);
    sheet.prefix = prefixOf(root);
    pugi::xml_node data = sheet.ensureChild("sheetData");

    const std::uint32_t styleCount = book.styles.count();
    const std::uint32_t stringCount = book.strings.size();
    unsigned previousRow = 0;
    for (pugi::xml_node rowNode = data.first_child(); rowNode; rowNode = rowNode.next_sibling()) {
        if (rowNode.type() != pugi::node_element || localName(rowNode.name()) != "row")
            continue;
        Row row{0, 0, false, 0, {}};
        const pugi::xml_attribute rAttr = attr(rowNode, "r");
        row.r = rAttr ? rAttr.as_uint() : previousRow + 1;
        if (row.r == 0 || row.r > kMaxRows)
            badSheet(part, u"неверный номер строки"_s);
        previousRow = row.r;
        std::string extra;
        for (pugi::xml_attribute a = rowNode.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view n = a.name();
            if (n == "r" || n == "spans")
                continue;
            if (n == "s")
                row.style = a.as_uint();
            else if (n == "customFormat")
                row.customFormat = a.as_bool();
            else
                appendAttr(extra, a.name(), a.value());
        }
        if (row.style >= styleCount)
            badSheet(part, u"строка ссылается на несуществующий стиль"_s);
        if (!extra.empty()) {
            sheet.rowAttrs.push_back(std::move(extra));
            row.extra = static_cast<std::uint32_t>(sheet.rowAttrs.size());
        }
        unsigned previousColumn = 0;
        for (pugi::xml_node c = rowNode.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element || localName(c.name()) != "c")
                continue;
            Cell cell{0, Kind::Blank, 0, {}};
            cell.v.integer = 0;
            unsigned column = previousColumn + 1;
            if (const pugi::xml_attribute ref = attr(c, "r")) {
                unsigned refRow = 0;
                if (!parseCellRef(ref.value(), refRow, column) || refRow != row.r)
                    badSheet(part, u"неверный адрес ячейки «%1»"_s.arg(QString::fromUtf8(ref.value())));
            }
            if (column > kMaxColumns)
                badSheet(part, u"слишком много столбцов"_s);
            previousColumn = column;
            cell.column = static_cast<std::uint16_t>(column);
            RawCell raw;
            bool other = false;
            for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
                const std::string_view n = a.name();
                if (n == "r")
                    continue;
                if (n == "s")
                    cell.style = a.as_uint();
                else if (n == "t")
                    raw.type = a.value();
                else {
                    appendAttr(raw.attrs, a.name(), a.value());
                    other = true;
                }
            }
            if (cell.style >= styleCount)
                badSheet(part, u"ячейка ссылается на несуществующий стиль"_s);
            pugi::xml_node v, f;
            bool rest = false;
            for (pugi::xml_node k = c.first_child(); k; k = k.next_sibling()) {
                const std::string_view n = localName(k.name());
                if (n == "v" && !v)
                    v = k;
                else if (n == "f" && !f)
                    f = k;
                else
                    rest = true;
            }
            const std::string_view t = raw.type;
            if (!f && !rest && !other && (t.empty() || t == "n") && v) {
                const std::string_view text = v.child_value();
                double number = 0;
                if (parseDouble(text, number) && std::isfinite(number)) {
                    cell.kind = Kind::Number;
                    cell.v.number = number;
                } else {
                    badSheet(part, u"неверное число «%1»"_s.arg(QString::fromUtf8(text.data(), text.size())));
                }
            } else if (!f && !rest && !other && t == "s" && v) {
                const unsigned long long idx = v.text().as_ullong(~0ull);
                if (idx >= stringCount)
                    badSheet(part, u"ссылка на несуществующую строку"_s);
                cell.kind = Kind::Shared;
                cell.v.index = static_cast<std::uint32_t>(idx);
            } else if (!f && !rest && !other && !v && (t.empty() || t == "n")) {
                cell.kind = Kind::Blank;
            } else {
                if (f) {
                    pugi::xml_document one;
                    one.append_copy(f);
                    raw.formula = serializeChildren(one);
                    if (std::string_view(attr(f, "t").value()) == "shared" && attr(f, "si")) {
                        raw.sharedIndex = attr(f, "si").as_int();
                        raw.sharedMaster = static_cast<bool>(attr(f, "ref"));
                    }
                    sheet.hasFormulas = true;
                    c.remove_child(f);
                }
                if (v) {
                    pugi::xml_document one;
                    one.append_copy(v);
                    raw.value = serializeChildren(one);
                    c.remove_child(v);
                }
                raw.body = serializeChildren(c);
                cell.kind = Kind::Raw;
                cell.v.index = static_cast<std::uint32_t>(sheet.raws.size());
                sheet.raws.push_back(std::move(raw));
            }
            row.cells.push_back(cell);
        }
        std::stable_sort(row.cells.begin(), row.cells.end(),
                         [](const Cell& a, const Cell& b) { return a.column < b.column; });
        for (size_t i = 1; i < row.cells.size(); ++i)
            if (row.cells[i].column == row.cells[i - 1].column)
                badSheet(part, u"ячейка записана дважды"_s);
        sheet.rows.push_back(std::move(row));
    }
    std::stable_sort(sheet.rows.begin(), sheet.rows.end(),
                     [](const Row& a, const Row& b) { return a.r < b.r; });
    for (size_t i = 1; i < sheet.rows.size(); ++i)
        if (sheet.rows[i].r == sheet.rows[i - 1].r)
            badSheet(part, u"строка записана дважды"_s);

    while (pugi::xml_node k = data.first_child())
        data.remove_child(k);
    data.append_child(pugi::node_pcdata).set_value(std::string(kMarker).c_str());
    for (pugi::xml_attribute a = data.first_attribute(); a;) {
        pugi::xml_attribute next = a.next_attribute();
        data.remove_attribute(a);
        a = next;
    }
    sheet.refreshColumnStyles();
    if (sheet.hasFormulas)
        book.hasFormulas = true;
}

// ---------------------------------------------------------------------------

namespace {

class SheetStream : public PartStream {
public:
    SheetStream(const SheetModel& sheet, std::string head, std::string tail)
        : sheet_(sheet), head_(std::move(head)), tail_(std::move(tail))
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

private:
    void produce()
    {
        if (phase_ == 0) {
            buf_ += head_;
            phase_ = 1;
            return;
        }
        if (phase_ == 1) {
            const auto& rows = sheet_.rows;
            const size_t target = buf_.size() + (256u << 10);
            while (next_ < rows.size() && buf_.size() < target)
                writeRow(rows[next_++]);
            if (next_ == rows.size())
                phase_ = 2;
            return;
        }
        buf_ += tail_;
        phase_ = 3;
    }

    void writeRow(const Row& row)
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
        if (row.extra)
            buf_ += sheet_.rowAttrs[row.extra - 1];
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
    std::string rowOpen_, rowClose_, cellOpen_, cellClose_, vOpen_, vClose_;
    int phase_ = 0;
    size_t next_ = 0;
    std::string buf_;
    size_t pos_ = 0;
};

class StringsStream : public PartStream {
public:
    explicit StringsStream(const SharedStrings& s) : s_(s) {}
    void rewind() override
    {
        next_ = 0;
        phase_ = 0;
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
        }
        return n;
    }

private:
    void produce()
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
                const std::string& item = s_.item(next_);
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
    std::uint32_t next_ = 0;
    int phase_ = 0;
    std::string buf_;
    size_t pos_ = 0;
};

} // namespace

std::unique_ptr<PartStream> sheetStream(SheetModel& sheet)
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
    return std::make_unique<SheetStream>(sheet, text.substr(0, at), text.substr(at + kMarker.size()));
}

std::unique_ptr<PartStream> stringsStream(const SharedStrings& strings)
{
    return std::make_unique<StringsStream>(strings);
}

} // namespace rt::xlsx::detail

// ---------------------------------------------------------------------------

namespace rt::xlsx {

using detail::Cell;
using detail::Kind;

namespace {

void checkCell(unsigned row, unsigned column)
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw Error(u"Неверный адрес ячейки (%1, %2)"_s.arg(row).arg(column));
}

void checkColumn(unsigned column)
{
    if (column < 1 || column > kMaxColumns)
        throw Error(u"Неверный номер столбца %1"_s.arg(column));
}

// Before a cell takes a new value: a shared formula whose master is
// overwritten leaves its other cells with their last values.
void dropValue(detail::SheetModel& sheet, Cell& cell)
{
    if (cell.kind != Kind::Raw)
        return;
    const detail::RawCell& raw = sheet.raws[cell.v.index];
    if (raw.sharedMaster) {
        const int group = raw.sharedIndex;
        for (detail::RawCell& other : sheet.raws) {
            if (other.sharedIndex == group) {
                other.formula.clear();
                other.sharedIndex = -1;
                other.sharedMaster = false;
            }
        }
    }
}

} // namespace

QString Worksheet::name() const
{
    return QString::fromUtf8(sheet_->entry.attribute("name").value());
}

void Worksheet::setName(const QString& name)
{
    if (name.isEmpty() || name.size() > 31)
        throw Error(u"Имя листа должно содержать от 1 до 31 символа: «%1»"_s.arg(name));
    for (QChar c : name) {
        if (QStringView(u":\\/?*[]").contains(c) || c.unicode() < 0x20 || c.unicode() == 0xFFFE ||
            c.unicode() == 0xFFFF)
            throw Error(u"Имя листа не может содержать символы : \\ / ? * [ ]: «%1»"_s.arg(name));
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        throw Error(u"Имя листа не может начинаться или заканчиваться апострофом: «%1»"_s.arg(name));
    const QString old = this->name();
    const pugi::xml_node sheets = sheet_->entry.parent();
    for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling()) {
        if (s == sheet_->entry || s.type() != pugi::node_element)
            continue;
        if (QString::fromUtf8(s.attribute("name").value()).toCaseFolded() == name.toCaseFolded())
            throw Error(u"Лист с именем «%1» уже есть в книге"_s.arg(name));
    }
    if (old == name)
        return;
    sheet_->entry.attribute("name").set_value(name.toUtf8().constData());

    auto renameText = [&](pugi::xml_node n) {
        const QString before = QString::fromUtf8(n.child_value());
        const QString after = detail::renameSheetInFormula(before, old, name);
        if (after != before)
            n.text().set(after.toUtf8().constData());
    };
    const pugi::xml_node definedNames = detail::child(book_->workbook.document_element(), "definedNames");
    for (pugi::xml_node n = definedNames.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            renameText(n);
    for (auto& other : book_->sheets) {
        for (detail::RawCell& raw : other->raws) {
            if (raw.formula.empty())
                continue;
            pugi::xml_document f;
            f.load_buffer(raw.formula.data(), raw.formula.size(),
                          pugi::parse_default | pugi::parse_ws_pcdata_single);
            renameText(f.first_child());
            raw.formula = detail::serializeChildren(f);
        }
        // Formulas of conditional formats and data validations.
        for (pugi::xpath_node x : other->doc.select_nodes(
                 "//*[local-name()='formula' or local-name()='formula1' or local-name()='formula2']"))
            renameText(x.node());
    }
}

void Worksheet::setText(unsigned row, unsigned column, QStringView text)
{
    checkCell(row, column);
    if (text.size() > kMaxTextLength) {
        qsizetype n = kMaxTextLength;
        if (text[n - 1].isHighSurrogate())
            --n;
        text = text.left(n);
        ++book_->truncated;
    }
    const QByteArray utf8 = text.toUtf8();
    const std::uint32_t idx =
        book_->strings.add(std::string(utf8.constData(), static_cast<size_t>(utf8.size())));
    Cell& c = sheet_->cell(sheet_->row(row), column, book_->styles);
    dropValue(*sheet_, c);
    c.kind = Kind::Shared;
    c.v.index = idx;
}

void Worksheet::setNumber(unsigned row, unsigned column, double value)
{
    checkCell(row, column);
    if (!std::isfinite(value)) {
        clear(row, column);
        return;
    }
    Cell& c = sheet_->cell(sheet_->row(row), column, book_->styles);
    dropValue(*sheet_, c);
    c.kind = Kind::Number;
    c.v.number = value;
}

void Worksheet::setInteger(unsigned row, unsigned column, long long value)
{
    checkCell(row, column);
    Cell& c = sheet_->cell(sheet_->row(row), column, book_->styles);
    dropValue(*sheet_, c);
    c.kind = Kind::Integer;
    c.v.integer = value;
}

void Worksheet::setDate(unsigned row, unsigned column, QDate date)
{
    checkCell(row, column);
    if (!date.isValid()) {
        clear(row, column);
        return;
    }
    // Serial days since 1899-12-30; the 1900 system counts a 29 February 1900
    // that never was, so only dates from 1 March 1900 have their true serial.
    long long serial = date.toJulianDay() - 2415019;
    if (book_->date1904)
        serial -= 1462;
    if (date < QDate(1900, 3, 1) || date > QDate(9999, 12, 31) || serial < 0) {
        setText(row, column, date.toString(u"dd.MM.yyyy"_s));
        return;
    }
    Cell& c = sheet_->cell(sheet_->row(row), column, book_->styles);
    dropValue(*sheet_, c);
    c.kind = Kind::Integer;
    c.v.integer = serial;
    c.style = book_->styles.date(c.style);
}

void Worksheet::clear(unsigned row, unsigned column)
{
    checkCell(row, column);
    detail::Row& r = sheet_->row(row);
    auto it = std::lower_bound(r.cells.begin(), r.cells.end(), column,
                               [](const Cell& a, unsigned v) { return a.column < v; });
    if (it == r.cells.end() || it->column != column)
        return;
    dropValue(*sheet_, *it);
    if (it->style == 0) {
        r.cells.erase(it);
    } else {
        it->kind = Kind::Blank;
        it->v.integer = 0;
    }
}

void Worksheet::setBold(unsigned row, unsigned column)
{
    checkCell(row, column);
    Cell& c = sheet_->cell(sheet_->row(row), column, book_->styles);
    c.style = book_->styles.bold(c.style);
}

void Worksheet::setRowBold(unsigned row)
{
    checkCell(row, 1);
    detail::Row& r = sheet_->row(row);
    for (Cell& c : r.cells)
        c.style = book_->styles.bold(c.style);
    r.style = book_->styles.bold(r.customFormat ? r.style : 0);
    r.customFormat = true;
}

void Worksheet::setColumnWidth(unsigned column, double characters)
{
    checkColumn(column);
    if (!(characters >= 0 && characters <= 255))
        throw Error(u"Ширина столбца должна быть от 0 до 255: %1"_s.arg(characters));
    const int mdw = book_->styles.maxDigitWidth();
    pugi::xml_node col = sheet_->isolateColumn(column, mdw);
    // Characters of the default font's digits plus the cell padding, in 1/256 of a character.
    const double stored =
        characters == 0 ? 0 : std::trunc((std::round(characters * mdw) + 5) / mdw * 256) / 256;
    detail::setAttrDouble(col, "width", stored);
    (col.attribute("customWidth") ? col.attribute("customWidth") : col.append_attribute("customWidth"))
        .set_value("1");
    if (characters == 0)
        (col.attribute("hidden") ? col.attribute("hidden") : col.append_attribute("hidden")).set_value("1");
}

void Worksheet::setColumnWrap(unsigned column)
{
    checkColumn(column);
    pugi::xml_node col = sheet_->isolateColumn(column, book_->styles.maxDigitWidth());
    const std::uint32_t style = book_->styles.wrap(detail::attr(col, "style").as_uint());
    (detail::attr(col, "style") ? detail::attr(col, "style") : col.append_attribute("style"))
        .set_value(style);
    for (detail::Row& r : sheet_->rows) {
        auto it = std::lower_bound(r.cells.begin(), r.cells.end(), column,
                                   [](const Cell& a, unsigned v) { return a.column < v; });
        if (it != r.cells.end() && it->column == column)
            it->style = book_->styles.wrap(it->style);
    }
    sheet_->refreshColumnStyles();
}

void Worksheet::setCellWrap(unsigned row, unsigned column)
{
    checkCell(row, column);
    Cell& c = sheet_->cell(sheet_->row(row), column, book_->styles);
    c.style = book_->styles.wrap(c.style);
}

namespace {

std::uint32_t effectiveStyle(const detail::SheetModel& sheet, unsigned row, unsigned column)
{
    if (const Cell* c = sheet.findCell(row, column))
        return c->style;
    if (const detail::Row* r = sheet.findRow(row); r && r->customFormat)
        return r->style;
    return column < sheet.columnStyles.size() ? sheet.columnStyles[column] : 0;
}

} // namespace

CellValue Worksheet::cell(unsigned row, unsigned column) const
{
    checkCell(row, column);
    CellValue out;
    const Cell* c = sheet_->findCell(row, column);
    if (!c)
        return out;
    switch (c->kind) {
    case Kind::Blank:
        break;
    case Kind::Shared:
        out.type = CellType::Text;
        out.text = book_->strings.text(c->v.index);
        break;
    case Kind::Number:
        out.type = CellType::Number;
        out.number = c->v.number;
        break;
    case Kind::Integer:
        out.type = CellType::Number;
        out.number = static_cast<double>(c->v.integer);
        break;
    case Kind::Raw: {
        const detail::RawCell& raw = sheet_->raws[c->v.index];
        out.formula = !raw.formula.empty();
        pugi::xml_document body;
        const std::string wrapped = "<c>" + raw.value + raw.body + "</c>";
        body.load_buffer(wrapped.data(), wrapped.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
        const pugi::xml_node root = body.first_child();
        const std::string value = detail::child(root, "v").child_value();
        if (raw.type == "b") {
            out.type = CellType::Boolean;
            out.number = value == "1" ? 1 : 0;
        } else if (raw.type == "e") {
            out.type = CellType::Error;
            out.text = QString::fromStdString(value);
        } else if (raw.type == "inlineStr") {
            out.type = CellType::Text;
            std::string text;
            for (pugi::xml_node n : detail::child(root, "is").children()) {
                if (detail::localName(n.name()) == "t")
                    text += n.child_value();
                else if (detail::localName(n.name()) == "r")
                    text += detail::child(n, "t").child_value();
            }
            out.text = QString::fromStdString(detail::decodeEscapes(text));
        } else if (raw.type == "str") {
            out.type = CellType::Other;
            out.text = QString::fromStdString(detail::decodeEscapes(value));
        } else if (raw.type == "s") {
            out.type = CellType::Text;
            const unsigned long long idx = std::strtoull(value.c_str(), nullptr, 10);
            if (idx < book_->strings.size())
                out.text = book_->strings.text(static_cast<std::uint32_t>(idx));
        } else if (!value.empty()) {
            out.type = CellType::Number;
            detail::parseDouble(value, out.number);
        }
        break;
    }
    }
    return out;
}

bool Worksheet::isBold(unsigned row, unsigned column) const
{
    checkCell(row, column);
    return book_->styles.isBold(effectiveStyle(*sheet_, row, column));
}

bool Worksheet::isWrapped(unsigned row, unsigned column) const
{
    checkCell(row, column);
    return book_->styles.isWrapped(effectiveStyle(*sheet_, row, column));
}

QString Worksheet::numberFormat(unsigned row, unsigned column) const
{
    checkCell(row, column);
    return book_->styles.formatCode(effectiveStyle(*sheet_, row, column));
}

std::optional<double> Worksheet::columnWidth(unsigned column) const
{
    checkColumn(column);
    const pugi::xml_node cols = detail::child(sheet_->doc.document_element(), "cols");
    for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling()) {
        if (detail::localName(c.name()) == "col" && detail::attr(c, "min").as_uint() <= column &&
            column <= detail::attr(c, "max").as_uint() && detail::attr(c, "width"))
            return detail::attrDouble(detail::attr(c, "width"), 0);
    }
    return std::nullopt;
}

unsigned Worksheet::lastRow() const
{
    for (auto it = sheet_->rows.rbegin(); it != sheet_->rows.rend(); ++it)
        if (!it->cells.empty())
            return it->r;
    return 0;
}

} // namespace rt::xlsx
