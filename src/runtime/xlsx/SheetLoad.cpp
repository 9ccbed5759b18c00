// Reading a template's worksheet part: its cells into the compact rows, the rest
// kept as a DOM. The rows are parsed a piece of whole rows at a time, so a long
// sheet never stands in memory as a DOM.

#include "runtime/core/Error.h"
#include "runtime/xlsx/Model.h"
#include "runtime/xlsx/SheetInternal.h"
#include "runtime/xlsx/Xml.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace rt::xlsx::detail {

namespace {

[[noreturn]] void badSheet(const std::string& part, const QString& what)
{
    throw Error(
        u"Файл книги повреждён или недопустим: часть %1: %2"_s.arg(QString::fromStdString(part), what));
}

// About this many bytes of rows are parsed at a time.
constexpr size_t kPieceBytes = 1u << 20;

// The rows of <sheetData>, a child of the root, as consecutive pieces of
// whole rows, read from the part as it inflates. The scan tells markup (tags,
// comments, CDATA, processing instructions) from text and counts open
// elements, no more: each piece, and the part without them, then goes
// through the XML parser, which judges whether it is well-formed. Only the
// bytes not yet handed on are held (the part before the rows is kept whole).
class RowScan {
public:
    RowScan(const PartPull& more, const std::string& part) : more_(more), part_(part) {}

    // Calls piece(offset, text) for each piece. Returns false when the part has no
    // <sheetData> with content; rest() then holds the whole part, else the part
    // with the content of <sheetData> replaced by kMarker.
    template <typename Piece> bool run(Piece&& piece)
    {
        int depth = 0;
        bool inData = false, found = false;
        size_t pieceFrom = 0;
        const auto hand = [&](size_t to) {
            piece(pieceFrom, std::string_view(w_).substr(pieceFrom - base_, to - pieceFrom));
            w_.erase(0, to - base_);
            base_ = pieceFrom = to;
        };
        for (size_t at = find('<', 0); at != npos; at = find('<', at)) {
            bool closed = false; // an element ended here
            if (startsWith(at, "<!--")) {
                at = past(at + 4, "-->");
            } else if (startsWith(at, "<![CDATA[")) {
                at = past(at + 9, "]]>");
            } else if (startsWith(at, "<?")) {
                at = past(at + 2, "?>");
            } else if (startsWith(at, "</")) {
                const size_t from = at;
                at = past(at + 2, ">");
                --depth;
                closed = true;
                if (inData && depth == 1) {
                    if (from > pieceFrom)
                        hand(from);
                    // The rest of the part is kept from the end tag on.
                    rest_ += kMarker;
                    while (more_(w_)) {
                    }
                    rest_ += w_;
                    w_.clear();
                    return true;
                }
            } else {
                const size_t nameFrom = at + 1;
                size_t i = nameFrom;
                while (std::string_view(" \t\r\n/>").find(charAt(i)) == std::string_view::npos)
                    ++i;
                const size_t nameEnd = i;
                // Attribute values may hold '>'.
                while (charAt(i) != '>') {
                    if (charAt(i) == '"' || charAt(i) == '\'') {
                        const size_t close = find(charAt(i), i + 1);
                        if (close == npos)
                            unfinished();
                        i = close;
                    }
                    ++i;
                }
                const bool empty = charAt(i - 1) == '/';
                at = i + 1;
                if (empty) {
                    closed = true;
                } else if (++depth == 2 && !found &&
                           localName(std::string(w_, nameFrom - base_, nameEnd - nameFrom).c_str()) ==
                               "sheetData") {
                    found = inData = true;
                    pieceFrom = at;
                    // What comes before the rows is kept.
                    rest_.assign(w_, 0, at - base_);
                    w_.erase(0, at - base_);
                    base_ = at;
                }
            }
            if (closed && inData && depth == 2 && at - pieceFrom >= kPieceBytes)
                hand(at);
        }
        if (inData)
            unfinished();
        rest_ = std::move(w_);
        return false;
    }

    std::string& rest() { return rest_; }

private:
    static constexpr size_t npos = std::string::npos;

    // Whether the part's bytes reach up to end (exclusive), reading on as needed.
    bool reach(size_t end)
    {
        while (base_ + w_.size() < end)
            if (!more_(w_))
                return false;
        return true;
    }
    char charAt(size_t at)
    {
        if (!reach(at + 1))
            unfinished();
        return w_[at - base_];
    }
    bool startsWith(size_t at, std::string_view text)
    {
        return reach(at + text.size()) && std::string_view(w_).substr(at - base_, text.size()) == text;
    }
    // Where the next what is from from on, reading on as needed; npos: none.
    size_t find(std::string_view what, size_t from)
    {
        for (;;) {
            const size_t at = w_.find(what, from - base_);
            if (at != npos)
                return base_ + at;
            // A match may begin in the bytes read so far and end in the next.
            from = std::max(from, base_ + w_.size() - std::min(w_.size(), what.size() - 1));
            if (!more_(w_))
                return npos;
        }
    }
    size_t find(char what, size_t from) { return find(std::string_view(&what, 1), from); }
    size_t past(size_t from, std::string_view close)
    {
        const size_t at = find(close, from);
        if (at == npos)
            unfinished();
        return at + close.size();
    }
    [[noreturn]] void unfinished() const { badSheet(part_, u"ошибка XML: разметка не закончена"_s); }

    const PartPull& more_;
    const std::string& part_;
    std::string w_;    // the part's bytes from base_ on, as far as read
    size_t base_ = 0;  // where w_ starts in the part
    std::string rest_; // the part less the rows
};

// Takes rows into the sheet's compact form.
class RowReader {
public:
    RowReader(SheetModel& sheet, WorkbookModel& book)
        : sheet(sheet), book(book), part(sheet.partName), styleCount(book.styles.count()),
          stringCount(book.loadedStrings)
    {
    }

    void read(pugi::xml_node rowNode);

private:
    SheetModel& sheet;
    WorkbookModel& book;
    const std::string& part;
    const std::uint32_t styleCount;
    const std::uint32_t stringCount; // the shared strings of the part, not those added since
    unsigned previousRow = 0;
};

void RowReader::read(pugi::xml_node rowNode)
{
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
        pugi::xml_node v, f, is;
        bool rest = false;
        for (pugi::xml_node k = c.first_child(); k; k = k.next_sibling()) {
            const std::string_view n = localName(k.name());
            if (n == "v" && !v)
                v = k;
            else if (n == "f" && !f)
                f = k;
            else if (n == "is" && !is)
                is = k;
            else
                rest = true;
        }
        const std::string_view t = raw.type;
        // A plain inline text (<is><t>text</t></is>, as a streamed sheet
        // writes every text) is kept once among the shared strings.
        const pugi::xml_node plain = is.first_child();
        if (!f && !rest && !other && !v && t == "inlineStr" && plain && !plain.next_sibling() &&
            localName(plain.name()) == "t" &&
            (!plain.first_child() ||
             (plain.first_child().type() == pugi::node_pcdata && !plain.first_child().next_sibling()))) {
            cell.kind = Kind::Shared;
            cell.v.index = book.strings.add(decodeEscapes(plain.child_value()));
        } else if (!f && !rest && !other && (t.empty() || t == "n") && v) {
            const std::string_view text = v.child_value();
            double number = 0;
            if (parseDouble(text, number) && std::isfinite(number)) {
                cell.kind = Kind::Number;
                cell.v.number = number;
            } else {
                badSheet(part, u"неверное число «%1»"_s.arg(QString::fromUtf8(text.data(), text.size())));
            }
        } else if (!f && !is && !rest && !other && t == "s" && v) {
            const unsigned long long idx = v.text().as_ullong(~0ull);
            if (idx >= stringCount)
                badSheet(part, u"ссылка на несуществующую строку"_s);
            cell.kind = Kind::Shared;
            cell.v.index = static_cast<std::uint32_t>(idx);
        } else if (!f && !is && !rest && !other && !v && (t.empty() || t == "n")) {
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

} // namespace

void loadSheet(SheetModel& sheet, const PartPull& more, WorkbookModel& book)
{
    const std::string& part = sheet.partName;
    const int maxDepth = book.limits.maxDepth;

    RowReader rows(sheet, book);
    RowScan scan(more, part);
    std::string piece;
    scan.run([&](size_t offset, std::string_view text) {
        // A piece ends after a '>': no character, reference or declaration
        // is cut at its ends, so its checks are those of the whole part.
        piece.assign("<w>");
        piece.append(text);
        piece.append("</w>");
        checkXmlText(piece, part);
        // The piece stands where <sheetData> does, one level down from the root.
        pugi::xml_document doc;
        parseCheckedXml(doc, piece.data(), piece.size(), part, maxDepth - 1, true,
                        static_cast<long long>(offset) - 3);
        for (pugi::xml_node rowNode = doc.document_element().first_child(); rowNode;
             rowNode = rowNode.next_sibling())
            if (rowNode.type() == pugi::node_element && localName(rowNode.name()) == "row")
                rows.read(rowNode);
    });
    parseXml(sheet.doc, scan.rest(), part, maxDepth);
    const pugi::xml_node root = sheet.doc.document_element();
    if (localName(root.name()) != "worksheet")
        badSheet(part, u"это не рабочий лист"_s);
    sheet.prefix = prefixOf(root);
    pugi::xml_node data = sheet.ensureChild("sheetData");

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

} // namespace rt::xlsx::detail
