#include "runtime/xlsx/Xml.h"

#include "runtime/core/Error.h"

#include <QRegularExpression>
#include <QStringList>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <sstream>

using namespace Qt::Literals::StringLiterals;

namespace rt::xlsx::detail {

bool isValidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    const auto follows = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    constexpr std::uint64_t kTop = 0x8080808080808080ULL, kOnes = 0x0101010101010101ULL;
    bool owed = false; // the last byte read was the lead of a two-byte sequence
    while (p < end) {
        // Eight bytes at a time while they hold only ASCII and two-byte
        // sequences (Cyrillic): bit 7 of a byte in its mask when the byte is
        // a lead (110xxxxx) or a continuation (10xxxxxx); every lead must be
        // followed by a continuation and every continuation follow a lead.
        if (std::endian::native == std::endian::little && end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const std::uint64_t high = word & kTop;
            if (high == 0 && !owed) {
                p += 8;
                continue;
            }
            const std::uint64_t bit6 = (word << 1) & kTop, bit5 = (word << 2) & kTop;
            const std::uint64_t lead = high & bit6 & ~bit5, longer = high & bit6 & bit5;
            // C0 and C1 lead only overlong forms.
            const std::uint64_t overlong = (word & ~kOnes) ^ (kOnes * 0xC0);
            if (longer == 0 && ((overlong - kOnes) & ~overlong & kTop) == 0) {
                // The byte after byte i is byte i + 1, eight bits up; a lead
                // in the last byte owes the next word its continuation.
                if (((lead << 8) | (owed ? 0x80 : 0)) != (high & ~bit6))
                    return false;
                owed = (lead >> 56) != 0;
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (owed) {
            if (!follows(c))
                return false;
            owed = false;
            ++p;
        } else if (c < 0x80) {
            ++p;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (end - p < 2 || !follows(p[1]))
                return false;
            p += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            // Not overlong (E0 A0..), not a surrogate (ED ..9F).
            if (end - p < 3 || !follows(p[1]) || !follows(p[2]) || (c == 0xE0 && p[1] < 0xA0) ||
                (c == 0xED && p[1] > 0x9F))
                return false;
            p += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            // Not overlong (F0 90..), not past U+10FFFF (F4 ..8F).
            if (end - p < 4 || !follows(p[1]) || !follows(p[2]) || !follows(p[3]) ||
                (c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F))
                return false;
            p += 4;
        } else {
            return false;
        }
    }
    return !owed;
}

namespace {

[[noreturn]] void badPart(const std::string& partName, const QString& what)
{
    throw Error(
        u"Файл книги повреждён или недопустим: часть %1: %2"_s.arg(QString::fromStdString(partName), what));
}

// True for a code point XML 1.0 lets a document carry (its Char production).
bool isXmlChar(unsigned long cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// pugixml turns every numeric character reference into UTF-8 without asking
// whether XML allows the character: a lone surrogate (&#xD800;) became bytes
// that are not UTF-8, and a control character a reference LibreOffice drops
// the sheet for. Such references are refused here.
void checkCharacterReferences(const std::string& bytes, const std::string& partName)
{
    for (size_t at = bytes.find("&#"); at != std::string::npos; at = bytes.find("&#", at + 2)) {
        size_t i = at + 2;
        const bool hex = i < bytes.size() && (bytes[i] == 'x' || bytes[i] == 'X');
        if (hex)
            ++i;
        unsigned long cp = 0;
        size_t digits = 0;
        for (; i < bytes.size() && bytes[i] != ';'; ++i, ++digits) {
            const char c = bytes[i];
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0)
                break;
            if (cp <= 0x10FFFF)
                cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(d);
        }
        if (digits == 0 || i >= bytes.size() || bytes[i] != ';')
            continue; // not a reference: the parser judges it
        if (!isXmlChar(cp))
            badPart(partName, u"ссылка на недопустимый в XML символ %1"_s.arg(
                                  QString::fromStdString(bytes.substr(at, i + 1 - at))));
    }
}

} // namespace

void checkXmlText(const std::string& bytes, const std::string& partName)
{
    if (std::memchr(bytes.data(), 0, bytes.size()) != nullptr)
        badPart(partName, u"содержит нулевой байт"_s);
    if (!isValidUtf8(bytes))
        badPart(partName, u"текст не в кодировке UTF-8"_s);
    if (bytes.find("<!DOCTYPE") != std::string::npos || bytes.find("<!ENTITY") != std::string::npos)
        badPart(partName, u"объявление DOCTYPE не допускается"_s);
    checkCharacterReferences(bytes, partName);
}

void parseXml(pugi::xml_document& doc, const std::string& bytes, const std::string& partName, int maxDepth)
{
    checkXmlText(bytes, partName);
    // Not parsed in place: the bytes are only read.
    parseCheckedXml(doc, const_cast<char*>(bytes.data()), bytes.size(), partName, maxDepth, false);
}

void parseCheckedXml(pugi::xml_document& doc, char* bytes, size_t size, const std::string& partName,
                     int maxDepth, bool inPlace, long long offsetBase)
{
    constexpr unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result result =
        inPlace ? doc.load_buffer_inplace(bytes, size, options, pugi::encoding_utf8)
                : doc.load_buffer(bytes, size, options, pugi::encoding_utf8);
    if (!result)
        badPart(partName, u"ошибка XML в позиции %1: %2"_s.arg(offsetBase + result.offset)
                              .arg(QString::fromUtf8(result.description())));
    if (!doc.document_element())
        badPart(partName, u"нет корневого элемента"_s);

    // Walk the tree without recursion, so a deep document cannot exhaust the stack here either.
    pugi::xml_node node = doc.first_child();
    int depth = 1;
    while (node) {
        if (pugi::xml_node first = node.first_child()) {
            node = first;
            if (++depth > maxDepth)
                badPart(partName, u"слишком глубокая вложенность элементов"_s);
            continue;
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
            if (node == doc)
                node = pugi::xml_node();
        }
        if (node)
            node = node.next_sibling();
    }
}

namespace {

struct StringWriter : pugi::xml_writer {
    std::string& out;
    explicit StringWriter(std::string& o) : out(o) {}
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

} // namespace

std::string serialize(const pugi::xml_document& doc)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    StringWriter writer(out);
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out;
}

std::string serializeChildren(const pugi::xml_node& node)
{
    std::string out;
    StringWriter writer(out);
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        c.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return out;
}

std::string_view localName(const char* name)
{
    std::string_view n(name);
    const size_t colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

std::string prefixOf(const pugi::xml_node& node)
{
    std::string_view n(node.name());
    const size_t colon = n.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(n.substr(0, colon + 1));
}

pugi::xml_node child(const pugi::xml_node& node, std::string_view local)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && localName(c.name()) == local)
            return c;
    return {};
}

pugi::xml_attribute attr(const pugi::xml_node& node, std::string_view local)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (localName(a.name()) == local)
            return a;
    return {};
}

namespace {

const char kHex[] = "0123456789ABCDEF";

void appendEscape(std::string& out, unsigned code)
{
    out += "_x";
    out += kHex[(code >> 12) & 0xF];
    out += kHex[(code >> 8) & 0xF];
    out += kHex[(code >> 4) & 0xF];
    out += kHex[code & 0xF];
    out += '_';
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool looksLikeEscape(std::string_view s, size_t i)
{
    return i + 7 <= s.size() && s[i] == '_' && s[i + 1] == 'x' && isHex(s[i + 2]) && isHex(s[i + 3]) &&
           isHex(s[i + 4]) && isHex(s[i + 5]) && s[i + 6] == '_';
}

void appendEscapedImpl(std::string& out, std::string_view s, bool attribute)
{
    size_t plainFrom = 0;
    auto flush = [&](size_t upTo) { out.append(s.data() + plainFrom, upTo - plainFrom); };
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        const char* rep = nullptr;
        switch (c) {
        case '&':
            rep = "&amp;";
            break;
        case '<':
            rep = "&lt;";
            break;
        case '>':
            rep = "&gt;";
            break;
        case '"':
            rep = attribute ? "&quot;" : nullptr;
            break;
        case '_':
            if (looksLikeEscape(s, i)) {
                flush(i);
                appendEscape(out, '_');
                plainFrom = i + 1;
            }
            continue;
        case 0xEF:
            // U+FFFE and U+FFFF (EF BF BE / EF BF BF) are not XML characters.
            if (i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
                (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE) {
                flush(i);
                appendEscape(out, static_cast<unsigned char>(s[i + 2]) == 0xBE ? 0xFFFE : 0xFFFF);
                plainFrom = i + 3;
                i += 2;
            }
            continue;
        default:
            if (c < 0x20 && c != '\t' && c != '\n') {
                flush(i);
                appendEscape(out, c);
                plainFrom = i + 1;
            }
            continue;
        }
        if (rep) {
            flush(i);
            out += rep;
            plainFrom = i + 1;
        }
    }
    flush(s.size());
}

} // namespace

void appendEscapedText(std::string& out, std::string_view utf8)
{
    appendEscapedImpl(out, utf8, false);
}

void appendEscapedAttr(std::string& out, std::string_view utf8)
{
    appendEscapedImpl(out, utf8, true);
}

std::string decodeEscapes(std::string_view text)
{
    if (text.find("_x") == std::string_view::npos)
        return std::string(text);
    auto codeAt = [&](size_t i) {
        return static_cast<char32_t>(std::stoul(std::string(text.substr(i + 2, 4)), nullptr, 16));
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (looksLikeEscape(text, i)) {
            char32_t code = codeAt(i);
            i += 7;
            // A surrogate pair written as two escapes is one character; a
            // lone surrogate is no character at all and would be stored as
            // bytes that are not UTF-8: it becomes the replacement character.
            if (code >= 0xD800 && code <= 0xDBFF && looksLikeEscape(text, i) && codeAt(i) >= 0xDC00 &&
                codeAt(i) <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (codeAt(i) - 0xDC00);
                i += 7;
            } else if (code >= 0xD800 && code <= 0xDFFF) {
                code = 0xFFFD;
            }
            if (code < 0x80) {
                out += static_cast<char>(code);
            } else if (code < 0x800) {
                out += static_cast<char>(0xC0 | (code >> 6));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else if (code < 0x10000) {
                out += static_cast<char>(0xE0 | (code >> 12));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (code >> 18));
                out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
        } else {
            out += text[i++];
        }
    }
    return out;
}

double attrDouble(const pugi::xml_attribute& a, double absent)
{
    double v = 0;
    return a && parseDouble(a.value(), v) ? v : absent;
}

void setAttrDouble(pugi::xml_node node, const char* name, double value)
{
    pugi::xml_attribute a = attr(node, name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(formatDouble(value).c_str());
}

std::string formatDouble(double value)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

bool parseDouble(std::string_view text, double& value)
{
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

size_t writeUtf8(char* out, QStringView text)
{
    char* o = out;
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
        const char32_t u = *p++;
        if (u < 0x80) {
            *o++ = static_cast<char>(u);
        } else if (u < 0x800) {
            *o++ = static_cast<char>(0xC0 | (u >> 6));
            *o++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || u > 0xDFFF) {
            *o++ = static_cast<char>(0xE0 | (u >> 12));
            *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0xDC00 && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            const char32_t c = 0x10000 + ((u - 0xD800) << 10) + (*p++ - 0xDC00);
            *o++ = static_cast<char>(0xF0 | (c >> 18));
            *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *o++ = '?';
        }
    }
    return static_cast<size_t>(o - out);
}

void appendColumnName(std::string& out, unsigned column)
{
    char buf[4];
    int n = 0;
    while (column > 0) {
        const unsigned rem = (column - 1) % 26;
        buf[n++] = static_cast<char>('A' + rem);
        column = (column - 1) / 26;
    }
    while (n > 0)
        out += buf[--n];
}

bool parseCellRef(std::string_view ref, unsigned& row, unsigned& column)
{
    size_t i = 0;
    unsigned col = 0;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        col = col * 26 + static_cast<unsigned>((ref[i] | 0x20) - 'a' + 1);
        if (++i > 3)
            return false;
    }
    if (i == 0 || i == ref.size())
        return false;
    unsigned r = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9' || r > 100000000)
            return false;
        r = r * 10 + static_cast<unsigned>(ref[i] - '0');
    }
    if (r == 0 || r > 1048576 || col > 16384)
        return false;
    row = r;
    column = col;
    return true;
}

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

bool sameSheet(const QString& a, const QString& b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

// Renames within a "First:Last" sheet range or a single name; true when changed.
bool renameParts(QString& names, const QString& oldName, const QString& newName)
{
    QStringList parts = names.split(u':');
    bool changed = false;
    for (QString& p : parts) {
        if (sameSheet(p, oldName)) {
            p = newName;
            changed = true;
        }
    }
    if (changed)
        names = parts.join(u':');
    return changed;
}

QString quoteAlways(const QString& names)
{
    QString q = names;
    q.replace(u"'"_s, u"''"_s);
    return u'\'' + q + u'\'';
}

} // namespace

QString quotedSheetName(const QString& name)
{
    static const QRegularExpression cellLike(u"^([A-Za-z]{1,3}[0-9]+|[RrCc][0-9]*|[Rr][0-9]*[Cc][0-9]*)$"_s);
    bool plain = !name.isEmpty() && (name.front().isLetter() || name.front() == u'_');
    for (QChar c : name)
        plain = plain && isNameChar(c);
    if (plain && !cellLike.match(name).hasMatch() && name.compare(u"TRUE"_s, Qt::CaseInsensitive) != 0 &&
        name.compare(u"FALSE"_s, Qt::CaseInsensitive) != 0)
        return name;
    return quoteAlways(name);
}

QString renameSheetInFormula(const QString& f, const QString& oldName, const QString& newName)
{
    QString out;
    out.reserve(f.size() + newName.size());
    const qsizetype n = f.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = f[i];
        if (ch == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (f[j] == u'"') {
                    if (j + 1 < n && f[j + 1] == u'"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const qsizetype end = qMin(j + 1, n);
            out += QStringView(f).mid(i, end - i);
            i = end;
        } else if (ch == u'\'') {
            QString names;
            qsizetype j = i + 1;
            while (j < n) {
                if (f[j] == u'\'') {
                    if (j + 1 < n && f[j + 1] == u'\'') {
                        names += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                names += f[j++];
            }
            const bool external = i > 0 && f[i - 1] == u']';
            if (j + 1 < n && f[j + 1] == u'!' && !external && !names.startsWith(u'[') &&
                renameParts(names, oldName, newName)) {
                out += quoteAlways(names);
            } else {
                out += QStringView(f).mid(i, qMin(j + 1, n) - i);
            }
            i = qMin(j + 1, n);
        } else if (isNameChar(ch) && (i == 0 || (!isNameChar(f[i - 1]) && f[i - 1] != u']'))) {
            qsizetype j = i;
            while (j < n && (isNameChar(f[j]) || f[j] == u':'))
                ++j;
            QString names = f.mid(i, j - i);
            if (j < n && f[j] == u'!' && renameParts(names, oldName, newName)) {
                out += names.contains(u':') ? quoteAlways(names) : quotedSheetName(names);
            } else {
                out += names;
            }
            i = j;
        } else {
            out += ch;
            ++i;
        }
    }
    return out;
}

} // namespace rt::xlsx::detail
