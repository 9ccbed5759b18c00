#pragma once

// Internal helpers of the workbook engine: checked XML parsing, the text
// escapes of the format and sheet names inside formulas.

#include <QString>

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace rt::xlsx::detail {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Parses one XML part into doc. Refuses a document type declaration, bytes
// that are not UTF-8 or hold NUL, character references to characters XML does
// not allow (lone surrogates, most controls), malformed XML and nesting deeper
// than maxDepth. partName goes into the error message.
void parseXml(pugi::xml_document& doc, const std::string& bytes, const std::string& partName, int maxDepth);
// The checks of parseXml before its parse: NUL, UTF-8, DOCTYPE, references.
void checkXmlText(const std::string& bytes, const std::string& partName);
// The parse of parseXml for bytes that passed checkXmlText (a piece of a part
// they were checked in); inPlace parses the bytes where they are. An error's
// position is counted from offsetBase.
void parseCheckedXml(pugi::xml_document& doc, char* bytes, size_t size, const std::string& partName,
                     int maxDepth, bool inPlace, long long offsetBase = 0);

// Serializes a document or node as it will be stored (no indentation).
std::string serialize(const pugi::xml_document& doc);
std::string serializeChildren(const pugi::xml_node& node);

// The local part of a possibly prefixed element or attribute name.
std::string_view localName(const char* name);
// The namespace prefix of a node's name including the colon ("x:"), or "".
std::string prefixOf(const pugi::xml_node& node);
// First child with the given local name.
pugi::xml_node child(const pugi::xml_node& node, std::string_view local);
// Attribute by local name.
pugi::xml_attribute attr(const pugi::xml_node& node, std::string_view local);

// Writes text in UTF-8 to out, which has room for 3 bytes per UTF-16 unit,
// byte for byte as QString::toUtf8() gives it (a lone surrogate becomes '?'),
// without a QByteArray in between. Returns the number of bytes.
size_t writeUtf8(char* out, QStringView text);

// Appends text as element content: &, <, > escaped, characters XML cannot
// carry (controls other than tab and LF, CR, U+FFFE, U+FFFF) as _xHHHH_, and a
// literal _xHHHH_ protected as _x005F_xHHHH_.
void appendEscapedText(std::string& out, std::string_view utf8);
// Appends text as an attribute value (also escapes the double quote).
void appendEscapedAttr(std::string& out, std::string_view utf8);
// Reverses the _xHHHH_ escapes of stored text.
std::string decodeEscapes(std::string_view text);

// Numbers in attributes, independent of the C locale (pugixml's own
// conversions follow LC_NUMERIC).
double attrDouble(const pugi::xml_attribute& a, double absent);
void setAttrDouble(pugi::xml_node node, const char* name, double value);
// Shortest text that reads back as the same double.
std::string formatDouble(double value);
// Parses a whole string as a double; false when it is not one.
bool parseDouble(std::string_view text, double& value);

// The column letters of a 1-based column number (1 -> A, 27 -> AA).
void appendColumnName(std::string& out, unsigned column);
// Parses a cell reference ("B7") into 1-based row and column; false when it is none.
bool parseCellRef(std::string_view ref, unsigned& row, unsigned& column);

// Replaces references to sheet oldName (plain or quoted, any case) by newName
// in a formula; string literals and references into other workbooks are kept.
QString renameSheetInFormula(const QString& formula, const QString& oldName, const QString& newName);
// The sheet name as a formula writes it, quoted when needed.
QString quotedSheetName(const QString& name);

} // namespace rt::xlsx::detail
