#include "runtime/core/Error.h"
#include "runtime/xlsx/Model.h"
#include "runtime/xlsx/Xml.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace rt::xlsx::detail {

namespace {

[[noreturn]] void badStyles(const std::string& part, const QString& what)
{
    throw Error(
        u"Файл книги повреждён или недопустим: часть %1: %2"_s.arg(QString::fromStdString(part), what));
}

std::vector<pugi::xml_node> elements(pugi::xml_node list, std::string_view local)
{
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node n = list.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && localName(n.name()) == local)
            out.push_back(n);
    return out;
}

bool truthy(const pugi::xml_attribute& a, bool absent)
{
    if (!a)
        return absent;
    const std::string_view v = a.value();
    return v == "1" || v == "true" || v == "on";
}

// Built-in number formats that show dates or times.
bool builtinDate(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

const char* builtinCode(int id)
{
    switch (id) {
    case 0:
        return "General";
    case 1:
        return "0";
    case 2:
        return "0.00";
    case 3:
        return "#,##0";
    case 4:
        return "#,##0.00";
    case 9:
        return "0%";
    case 10:
        return "0.00%";
    case 14:
        return "mm-dd-yy";
    case 49:
        return "@";
    default:
        return nullptr;
    }
}

// A custom format shows a date when it has d or y outside quotes, brackets and escapes.
bool customDate(std::string_view code)
{
    bool quoted = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const size_t close = code.find(']', i);
            if (close == std::string_view::npos)
                return false;
            i = close;
        } else if (c == 'd' || c == 'D' || c == 'y' || c == 'Y') {
            return true;
        }
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------

void SharedStrings::load(const std::string& bytes, const std::string& partName, int maxDepth)
{
    pugi::xml_document doc;
    parseXml(doc, bytes, partName, maxDepth);
    const pugi::xml_node root = doc.document_element();
    if (localName(root.name()) != "sst")
        badStyles(partName, u"это не таблица строк"_s);
    prefix_ = prefixOf(root);
    rootAttrs_.clear();
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
        if (std::strcmp(a.name(), "count") == 0 || std::strcmp(a.name(), "uniqueCount") == 0)
            continue;
        rootAttrs_ += ' ';
        rootAttrs_ += a.name();
        rootAttrs_ += "=\"";
        appendEscapedAttr(rootAttrs_, a.value());
        rootAttrs_ += '"';
    }
    for (pugi::xml_node si : elements(root, "si")) {
        const pugi::xml_node first = si.first_child();
        const bool plain = first && !first.next_sibling() && localName(first.name()) == "t" &&
                           (!first.first_child() || first.first_child().type() == pugi::node_pcdata);
        if (plain || !first)
            push(first ? decodeEscapes(first.child_value()) : std::string(), false);
        else
            push(serializeChildren(si), true);
    }
}

std::string_view SharedStrings::store(std::string_view text)
{
    constexpr size_t kBlock = 256u << 10;
    if (text.empty())
        return {};
    if (text.size() > left_) {
        if (text.size() > kBlock / 4) {
            // A long text gets a block of its own; the current one still serves the next texts.
            blocks_.emplace_back(new char[text.size()]);
            std::memcpy(blocks_.back().get(), text.data(), text.size());
            return {blocks_.back().get(), text.size()};
        }
        blocks_.emplace_back(new char[kBlock]);
        free_ = blocks_.back().get();
        left_ = kBlock;
    }
    std::memcpy(free_, text.data(), text.size());
    const std::string_view stored(free_, text.size());
    free_ += text.size();
    left_ -= text.size();
    return stored;
}

void SharedStrings::push(std::string_view text, bool raw)
{
    items_.push_back(store(text));
    raw_.push_back(raw ? 1 : 0);
    hashes_.push_back(raw ? 0 : std::hash<std::string_view>{}(text));
    if (!raw)
        index(static_cast<std::uint32_t>(items_.size() - 1));
}

// Enters a plain item into the table; the first of equal texts keeps the place.
void SharedStrings::index(std::uint32_t item)
{
    if ((indexed_ + 1) * 2 > slots_.size())
        grow();
    const size_t mask = slots_.size() - 1;
    for (size_t at = hashes_[item] & mask;; at = (at + 1) & mask) {
        if (slots_[at] == 0) {
            slots_[at] = item + 1;
            ++indexed_;
            return;
        }
        const std::uint32_t other = slots_[at] - 1;
        if (hashes_[other] == hashes_[item] && items_[other] == items_[item])
            return;
    }
}

void SharedStrings::grow()
{
    std::vector<std::uint32_t> old = std::move(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), 0);
    const size_t mask = slots_.size() - 1;
    for (const std::uint32_t s : old) {
        if (s == 0)
            continue;
        size_t at = hashes_[s - 1] & mask;
        while (slots_[at] != 0)
            at = (at + 1) & mask;
        slots_[at] = s;
    }
}

std::uint32_t SharedStrings::add(std::string_view text)
{
    const size_t hash = std::hash<std::string_view>{}(text);
    if (!slots_.empty()) {
        const size_t mask = slots_.size() - 1;
        for (size_t at = hash & mask; slots_[at] != 0; at = (at + 1) & mask) {
            const std::uint32_t other = slots_[at] - 1;
            if (hashes_[other] == hash && items_[other] == text)
                return other;
        }
    }
    items_.push_back(store(text));
    raw_.push_back(0);
    hashes_.push_back(hash);
    const auto idx = static_cast<std::uint32_t>(items_.size() - 1);
    index(idx);
    return idx;
}

QString SharedStrings::text(std::uint32_t index) const
{
    if (!raw_[index])
        return QString::fromUtf8(items_[index].data(), static_cast<qsizetype>(items_[index].size()));
    // Rich text: the runs' texts, without phonetic hints.
    pugi::xml_document doc;
    const std::string wrapped = "<si>" + std::string(items_[index]) + "</si>";
    doc.load_buffer(wrapped.data(), wrapped.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    std::string out;
    for (pugi::xml_node n = doc.first_child().first_child(); n; n = n.next_sibling()) {
        if (localName(n.name()) == "t")
            out += n.child_value();
        else if (localName(n.name()) == "r")
            out += child(n, "t").child_value();
    }
    return QString::fromStdString(decodeEscapes(out));
}

// ---------------------------------------------------------------------------

void Styles::load(const std::string& bytes, const std::string& partName, int maxDepth)
{
    parseXml(doc_, bytes, partName, maxDepth);
    pugi::xml_node root = doc_.document_element();
    if (localName(root.name()) != "styleSheet")
        badStyles(partName, u"это не таблица стилей"_s);
    p_ = prefixOf(root);
    fontsNode_ = child(root, "fonts");
    xfsNode_ = child(root, "cellXfs");
    numFmtsNode_ = child(root, "numFmts");
    fonts_ = elements(fontsNode_, "font");
    xfs_ = elements(xfsNode_, "xf");
    if (fonts_.empty() || xfs_.empty())
        badStyles(partName, u"нет шрифтов или стилей ячеек"_s);
    for (pugi::xml_node xf : xfs_) {
        if (attr(xf, "fontId").as_uint() >= fonts_.size())
            badStyles(partName, u"стиль ссылается на несуществующий шрифт"_s);
    }
}

std::string Styles::save() const
{
    return serialize(doc_);
}

pugi::xml_node Styles::ensure(const char* local)
{
    pugi::xml_node root = doc_.document_element();
    if (pugi::xml_node n = child(root, local))
        return n;
    // numFmts is the first child of the style sheet.
    return root.prepend_child((p_ + local).c_str());
}

void Styles::updateCount(pugi::xml_node list, size_t count)
{
    pugi::xml_attribute a = list.attribute("count");
    if (!a)
        a = list.prepend_attribute("count");
    a.set_value(static_cast<unsigned long long>(count));
}

std::uint32_t Styles::copyXf(std::uint32_t xf)
{
    pugi::xml_node copy = xfsNode_.append_copy(xfs_.at(xf));
    xfs_.push_back(copy);
    updateCount(xfsNode_, xfs_.size());
    return static_cast<std::uint32_t>(xfs_.size() - 1);
}

std::uint32_t Styles::bold(std::uint32_t xf)
{
    if (isBold(xf))
        return xf;
    const std::uint64_t key = (std::uint64_t(xf) << 2) | 0;
    if (auto it = cache_.find(key); it != cache_.end())
        return it->second;
    const std::uint32_t font = attr(xfs_[xf], "fontId").as_uint();
    std::uint32_t boldFont;
    if (auto it = boldFonts_.find(font); it != boldFonts_.end()) {
        boldFont = it->second;
    } else {
        pugi::xml_node copy = fontsNode_.append_copy(fonts_[font]);
        while (pugi::xml_node b = child(copy, "b"))
            copy.remove_child(b);
        copy.prepend_child((p_ + "b").c_str());
        fonts_.push_back(copy);
        updateCount(fontsNode_, fonts_.size());
        boldFont = static_cast<std::uint32_t>(fonts_.size() - 1);
        boldFonts_[font] = boldFont;
    }
    const std::uint32_t made = copyXf(xf);
    pugi::xml_node node = xfs_[made];
    (attr(node, "fontId") ? attr(node, "fontId") : node.append_attribute("fontId")).set_value(boldFont);
    (node.attribute("applyFont") ? node.attribute("applyFont") : node.append_attribute("applyFont"))
        .set_value("1");
    cache_[key] = made;
    return made;
}

std::uint32_t Styles::wrap(std::uint32_t xf)
{
    if (isWrapped(xf))
        return xf;
    const std::uint64_t key = (std::uint64_t(xf) << 2) | 1;
    if (auto it = cache_.find(key); it != cache_.end())
        return it->second;
    const std::uint32_t made = copyXf(xf);
    pugi::xml_node node = xfs_[made];
    pugi::xml_node alignment = child(node, "alignment");
    if (!alignment)
        alignment = node.prepend_child((p_ + "alignment").c_str()); // alignment comes first in an xf
    (alignment.attribute("wrapText") ? alignment.attribute("wrapText")
                                     : alignment.append_attribute("wrapText"))
        .set_value("1");
    (node.attribute("applyAlignment") ? node.attribute("applyAlignment")
                                      : node.append_attribute("applyAlignment"))
        .set_value("1");
    cache_[key] = made;
    return made;
}

std::uint32_t Styles::date(std::uint32_t xf)
{
    if (isDate(xf))
        return xf;
    const std::uint64_t key = (std::uint64_t(xf) << 2) | 2;
    if (auto it = cache_.find(key); it != cache_.end())
        return it->second;
    static const char kDateCode[] = "dd\\.mm\\.yyyy";
    if (dateFormatId_ < 0) {
        numFmtsNode_ = ensure("numFmts");
        int maxId = 163;
        for (pugi::xml_node f : elements(numFmtsNode_, "numFmt")) {
            const int id = attr(f, "numFmtId").as_int();
            if (std::strcmp(attr(f, "formatCode").value(), kDateCode) == 0)
                dateFormatId_ = id;
            maxId = std::max(maxId, id);
        }
        if (dateFormatId_ < 0) {
            dateFormatId_ = maxId + 1;
            pugi::xml_node f = numFmtsNode_.append_child((p_ + "numFmt").c_str());
            f.append_attribute("numFmtId").set_value(dateFormatId_);
            f.append_attribute("formatCode").set_value(kDateCode);
            updateCount(numFmtsNode_, elements(numFmtsNode_, "numFmt").size());
        }
    }
    const std::uint32_t made = copyXf(xf);
    pugi::xml_node node = xfs_[made];
    (attr(node, "numFmtId") ? attr(node, "numFmtId") : node.append_attribute("numFmtId"))
        .set_value(dateFormatId_);
    (node.attribute("applyNumberFormat") ? node.attribute("applyNumberFormat")
                                         : node.append_attribute("applyNumberFormat"))
        .set_value("1");
    cache_[key] = made;
    return made;
}

bool Styles::isBold(std::uint32_t xf) const
{
    if (xf >= xfs_.size())
        return false;
    const std::uint32_t font = attr(xfs_[xf], "fontId").as_uint();
    if (font >= fonts_.size())
        return false;
    const pugi::xml_node b = child(fonts_[font], "b");
    return b && truthy(attr(b, "val"), true);
}

bool Styles::isWrapped(std::uint32_t xf) const
{
    if (xf >= xfs_.size())
        return false;
    return truthy(attr(child(xfs_[xf], "alignment"), "wrapText"), false);
}

QString Styles::formatCode(std::uint32_t xf) const
{
    if (xf >= xfs_.size())
        return u"General"_s;
    const int id = attr(xfs_[xf], "numFmtId").as_int();
    for (pugi::xml_node f : elements(numFmtsNode_, "numFmt"))
        if (attr(f, "numFmtId").as_int() == id)
            return QString::fromUtf8(attr(f, "formatCode").value());
    if (const char* code = builtinCode(id))
        return QString::fromUtf8(code);
    return u"#%1"_s.arg(id);
}

bool Styles::isDate(std::uint32_t xf) const
{
    if (xf >= xfs_.size())
        return false;
    const int id = attr(xfs_[xf], "numFmtId").as_int();
    if (builtinDate(id))
        return true;
    for (pugi::xml_node f : elements(numFmtsNode_, "numFmt"))
        if (attr(f, "numFmtId").as_int() == id)
            return customDate(attr(f, "formatCode").value());
    return false;
}

int Styles::maxDigitWidth() const
{
    // The digit widths of the common default fonts at 96 dpi; other fonts are scaled from Calibri.
    const pugi::xml_node font = fonts_.front();
    const double size = attrDouble(attr(child(font, "sz"), "val"), 11.0);
    const QString name = QString::fromUtf8(attr(child(font, "name"), "val").value()).toLower();
    double perPoint = 7.0 / 11.0;
    if (name.contains(u"arial"_s) || name.contains(u"liberation sans"_s) || name.contains(u"helvetica"_s))
        perPoint = 0.7;
    else if (name.contains(u"times"_s) || name.contains(u"liberation serif"_s))
        perPoint = 0.58;
    return std::max(5, static_cast<int>(std::lround(size * perPoint)));
}

} // namespace rt::xlsx::detail
