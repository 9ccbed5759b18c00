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
// whole rows. The scan tells markup (tags, comments, CDATA, processing
// instructions) from text and counts open elements, no more: each piece, and
// the part without them, then goes through the XML parser, which judges
// whether it is well-formed.
class RowScan {
public:
    RowScan(const std::string& bytes, const std::string& part) : s_(bytes), part_(part) {}

    // Calls piece(from, to) for each piece; returns false when the part has no
    // <sheetData> with content. begin() and end() then frame that content.
    template <typename Piece> bool run(Piece&& piece)
    {
        int depth = 0;
        bool inData = false, found = false;
        size_t pieceFrom = 0;
        for (size_t at = s_.find('<'); at != std::string::npos; at = s_.find('<', at)) {
            bool closed = false; // an element ended here
            if (s_.compare(at, 4, "<!--") == 0) {
                at = past(at + 4, "-->");
            } else if (s_.compare(at, 9, "<![CDATA[") == 0) {
                at = past(at + 9, "]]>");
            } else if (s_.compare(at, 2, "<?") == 0) {
                at = past(at + 2, "?>");
            } else if (s_.compare(at, 2, "</") == 0) {
                const size_t from = at;
                at = past(at + 2, ">");
                --depth;
                closed = true;
                if (inData && depth == 1) {
                    if (from > pieceFrom)
                        piece(pieceFrom, from);
                    end_ = from;
                    inData = false;
                    closed = false;
                }
            } else {
                const size_t at0 = at;
                size_t i = at + 1;
                while (i < s_.size() && std::string_view(" \t\r\n/>").find(s_[i]) == std::string_view::npos)
                    ++i;
                const size_t nameEnd = i;
                // Attribute values may hold '>'.
                while (i < s_.size() && s_[i] != '>') {
                    if (s_[i] == '"' || s_[i] == '\'') {
                        const size_t close = s_.find(s_[i], i + 1);
                        if (close == std::string::npos)
                            unfinished();
                        i = close;
                    }
                    ++i;
                }
                if (i >= s_.size())
                    unfinished();
                const bool empty = s_[i - 1] == '/';
                at = i + 1;
                if (empty) {
                    closed = true;
                } else if (++depth == 2 && !found &&
                           localName(s_.substr(at0 + 1, nameEnd - at0 - 1).c_str()) == "sheetData") {
                    found = inData = true;
                    begin_ = pieceFrom = at;
                }
            }
            if (closed && inData && depth == 2 && at - pieceFrom >= kPieceBytes) {
                piece(pieceFrom, at);
                pieceFrom = at;
            }
        }
        if (inData)
            unfinished();
        return found;
    }

    size_t begin() const { return begin_; }
    size_t end() const { return end_; }

private:
    size_t past(size_t from, const char* close) const
    {
        const size_t at = s_.find(close, from);
        if (at == std::string::npos)
            unfinished();
        return at + std::char_traits<char>::length(close);
    }
    [[noreturn]] void unfinished() const { badSheet(part_, u"ошибка XML: разметка не закончена"_s); }

    const std::string& s_;
    const std::string& part_;
    size_t begin_ = 0, end_ = 0;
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

void loadSheet(SheetModel& sheet, const std::string& bytes, WorkbookModel& book)
{
    const std::string& part = sheet.partName;
    const int maxDepth = book.limits.maxDepth;
    checkXmlText(bytes, part);

    RowReader rows(sheet, book);
    RowScan scan(bytes, part);
    std::string piece;
    const bool found = scan.run([&](size_t from, size_t to) {
        // The piece stands where <sheetData> does, one level down from the root.
        piece.assign("<w>");
        piece.append(bytes, from, to - from);
        piece.append("</w>");
        pugi::xml_document doc;
        parseCheckedXml(doc, piece.data(), piece.size(), part, maxDepth - 1, true,
                        static_cast<long long>(from) - 3);
        for (pugi::xml_node rowNode = doc.document_element().first_child(); rowNode;
             rowNode = rowNode.next_sibling())
            if (rowNode.type() == pugi::node_element && localName(rowNode.name()) == "row")
                rows.read(rowNode);
    });
    if (found) {
        std::string rest = bytes.substr(0, scan.begin());
        rest += kMarker;
        rest.append(bytes, scan.end());
        parseCheckedXml(sheet.doc, rest.data(), rest.size(), part, maxDepth, false);
    } else {
        parseCheckedXml(sheet.doc, const_cast<char*>(bytes.data()), bytes.size(), part, maxDepth, false);
    }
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
