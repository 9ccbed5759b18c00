#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace xlsxtest {

using Parts = std::vector<std::pair<std::string, std::string>>;

// Writes the parts as a zip archive (deflated, in the given order).
void writeZip(const QString& path, const Parts& parts);
// Every entry of a zip archive, read with libzip.
std::map<std::string, std::string> readZip(const QString& path);
// Parses one part of a saved workbook; fails the test when it is not XML.
void parsePart(pugi::xml_document& doc, const std::map<std::string, std::string>& parts,
               const std::string& name);

// The parts of a small valid workbook with two sheets ("Первый", "Второй"),
// a defined name and a formula on the second sheet mentioning the first,
// borders, a merged range, column widths and a bold heading on the first.
Parts templateParts();
// Replaces (or adds) one part of a list.
Parts withPart(Parts parts, const std::string& name, const std::string& bytes);
Parts withoutPart(Parts parts, const std::string& name);
// The first occurrence of from replaced by to; fails the test when there is none.
std::string replaced(std::string s, const std::string& from, const std::string& to);
// Lowers the declared uncompressed size of one entry of an archive's bytes
// to `size`, in both headers.
void lieAboutSize(QByteArray& zip, const QByteArray& name, quint32 size);

} // namespace xlsxtest
