#include "ZipTestUtil.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <QtEndian>

namespace xlsxtest {

void writeZip(const QString& path, const Parts& parts)
{
    int error = 0;
    zip_t* za = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr) << "zip_open " << error;
    for (const auto& [name, bytes] : parts) {
        zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
        ASSERT_GE(zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0) << zip_strerror(za);
    }
    ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

std::map<std::string, std::string> readZip(const QString& path)
{
    std::map<std::string, std::string> out;
    int error = 0;
    zip_t* za = zip_open(path.toUtf8().constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    EXPECT_NE(za, nullptr) << "zip_open " << error;
    if (!za)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        std::string bytes;
        char buf[65536];
        zip_int64_t got;
        while ((got = zip_fread(f, buf, sizeof buf)) > 0)
            bytes.append(buf, static_cast<size_t>(got));
        EXPECT_EQ(got, 0) << zip_file_strerror(f);
        zip_fclose(f);
        out[zip_get_name(za, static_cast<zip_uint64_t>(i), 0)] = bytes;
    }
    zip_discard(za);
    return out;
}

void parsePart(pugi::xml_document& doc, const std::map<std::string, std::string>& parts,
               const std::string& name)
{
    auto it = parts.find(name);
    ASSERT_NE(it, parts.end()) << name;
    const pugi::xml_parse_result r = doc.load_buffer(it->second.data(), it->second.size(),
                                                     pugi::parse_default | pugi::parse_ws_pcdata_single);
    ASSERT_TRUE(r) << name << ": " << r.description();
}

Parts templateParts()
{
    const std::string main = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    const std::string rns =
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    Parts p;
    p.emplace_back(
        "[Content_Types].xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType=")" +
            ct +
            R"(template.main+xml"/>)"
            R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType=")" +
            ct +
            R"(worksheet+xml"/>)"
            R"(<Override PartName="/xl/worksheets/sheet2.xml" ContentType=")" +
            ct +
            R"(worksheet+xml"/>)"
            R"(<Override PartName="/xl/styles.xml" ContentType=")" +
            ct +
            R"(styles+xml"/>)"
            R"(<Override PartName="/xl/sharedStrings.xml" ContentType=")" +
            ct +
            R"(sharedStrings+xml"/>)"
            R"(<Override PartName="/xl/calcChain.xml" ContentType=")" +
            ct +
            R"(calcChain+xml"/>)"
            R"(</Types>)");
    p.emplace_back(
        "_rels/.rels",
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type=")" +
            rel + R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)");
    p.emplace_back(
        "xl/workbook.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><workbook )" + main + " " + rns +
            R"(><sheets>)"
            R"(<sheet name="Первый" sheetId="1" r:id="rId1"/><sheet name="Второй" sheetId="2" r:id="rId2"/></sheets>)"
            R"(<definedNames><definedName name="_xlnm.Print_Titles" localSheetId="0">'Первый'!$1:$2</definedName>)"
            R"(<definedName name="Итог">Первый!$C$3</definedName></definedNames></workbook>)");
    p.emplace_back(
        "xl/_rels/workbook.xml.rels",
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type=")" +
            rel +
            R"(worksheet" Target="worksheets/sheet1.xml"/>)"
            R"(<Relationship Id="rId2" Type=")" +
            rel +
            R"(worksheet" Target="/xl/worksheets/sheet2.xml"/>)"
            R"(<Relationship Id="rId3" Type=")" +
            rel +
            R"(styles" Target="styles.xml"/>)"
            R"(<Relationship Id="rId4" Type=")" +
            rel +
            R"(sharedStrings" Target="sharedStrings.xml"/>)"
            R"(<Relationship Id="rId5" Type=")" +
            rel +
            R"(calcChain" Target="calcChain.xml"/>)"
            R"(</Relationships>)");
    // Style 0 plain; 1 thin borders, centred; 2 bold font with a fill; 3 date dd.mm.yyyy in Arial.
    p.emplace_back(
        "xl/styles.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet )" + main +
            R"(>)"
            R"(<numFmts count="1"><numFmt numFmtId="170" formatCode="d mmmm yyyy"/></numFmts>)"
            R"(<fonts count="2"><font><sz val="10"/><name val="Arial"/></font><font><b/><sz val="12"/><name val="Arial"/></font></fonts>)"
            R"(<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>)"
            R"(<fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/></patternFill></fill></fills>)"
            R"(<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border>)"
            R"(<border><left style="thin"/><right style="thin"/><top style="thin"/><bottom style="thin"/><diagonal/></border></borders>)"
            R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
            R"(<cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
            R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1"><alignment horizontal="center"/></xf>)"
            R"(<xf numFmtId="0" fontId="1" fillId="2" borderId="0" xfId="0" applyFont="1" applyFill="1"/>)"
            R"(<xf numFmtId="170" fontId="0" fillId="0" borderId="1" xfId="0" applyNumberFormat="1"/></cellXfs>)"
            R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)");
    p.emplace_back(
        "xl/sharedStrings.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><sst )" + main +
            R"( count="3" uniqueCount="3">)"
            R"(<si><t>Заголовок отчёта</t></si><si><r><rPr><b/></rPr><t>Жирная</t></r><r><t xml:space="preserve"> часть</t></r></si>)"
            R"(<si><t xml:space="preserve">  </t></si></sst>)");
    p.emplace_back(
        "xl/worksheets/sheet1.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet )" + main + " " + rns +
            R"(>)"
            R"(<dimension ref="A1:D4"/><sheetViews><sheetView workbookViewId="0"/></sheetViews>)"
            R"(<cols><col min="1" max="4" width="20.7109375" customWidth="1"/></cols><sheetData>)"
            R"(<row r="1" spans="1:4" ht="30" customHeight="1"><c r="A1" s="2" t="s"><v>0</v></c></row>)"
            R"(<row r="2"><c r="A2" s="1" t="s"><v>1</v></c><c r="B2" s="1"/><c r="C2" s="1" t="s"><v>2</v></c><c r="D2" s="3"><v>45000</v></c></row>)"
            R"(<row r="3"><c r="B3" s="1"><v>7</v></c><c r="C3" s="1"><v>2.5</v></c></row>)"
            R"(<row r="4"><c r="A4"><f t="shared" ref="A4:B4" si="0">B3*2</f><v>14</v></c><c r="B4"><f t="shared" si="0"/><v>5</v></c></row>)"
            R"(</sheetData><mergeCells count="1"><mergeCell ref="A1:D1"/></mergeCells>)"
            R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)");
    p.emplace_back(
        "xl/worksheets/sheet2.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet )" + main + " " + rns +
            R"(><sheetData>)"
            R"(<row r="1"><c r="A1"><f>SUM(Первый!B3:C3)+'Первый'!B3&amp;"Первый!"</f><v>16.5</v></c>)"
            R"(<c r="B1" t="b"><v>1</v></c><c r="C1" t="inlineStr"><is><t>встроенная</t></is></c></row>)"
            R"(</sheetData></worksheet>)");
    p.emplace_back("xl/calcChain.xml", R"(<?xml version="1.0" encoding="UTF-8"?><calcChain )" + main +
                                           R"(><c r="A4" i="1"/></calcChain>)");
    return p;
}

Parts withPart(Parts parts, const std::string& name, const std::string& bytes)
{
    for (auto& [n, b] : parts) {
        if (n == name) {
            b = bytes;
            return parts;
        }
    }
    parts.emplace_back(name, bytes);
    return parts;
}

Parts withoutPart(Parts parts, const std::string& name)
{
    std::erase_if(parts, [&](const auto& p) { return p.first == name; });
    return parts;
}

std::string replaced(std::string s, const std::string& from, const std::string& to)
{
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

void lieAboutSize(QByteArray& zip, const QByteArray& name, quint32 size)
{
    for (qsizetype at = 0; (at = zip.indexOf("PK\x03\x04", at)) >= 0; at += 4)
        if (zip.mid(at + 30, qFromLittleEndian<quint16>(zip.constData() + at + 26)) == name)
            qToLittleEndian(size, zip.data() + at + 22);
    for (qsizetype at = 0; (at = zip.indexOf("PK\x01\x02", at)) >= 0; at += 4)
        if (zip.mid(at + 46, qFromLittleEndian<quint16>(zip.constData() + at + 28)) == name)
            qToLittleEndian(size, zip.data() + at + 24);
}

} // namespace xlsxtest
