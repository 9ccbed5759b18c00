// Organisations written as EAC-CPF records: every record valid against the
// standard's schema, the register's values in the places an archival
// catalogue reads them, and file names that stay inside the archive.

#include "ExchangeFixture.h"

#include "data/exchange/EacExport.h"
#include "data/exchange/EacRecord.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <zip.h>

#include <map>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

std::map<QString, QByteArray> readArchive(const QString& path)
{
    std::map<QString, QByteArray> entries;
    int error = 0;
    zip_t* z = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!z) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        entries.emplace(QString::fromUtf8(st.name), bytes);
    }
    zip_close(z);
    return entries;
}

// The standard's schema, parsed once.
class Schema {
public:
    Schema()
    {
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(TALVEN_EAC_SCHEMA);
        schema_ = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
    }
    ~Schema() { xmlSchemaFree(schema_); }

    // Empty when the record is valid, else libxml2's complaints.
    std::string check(const QByteArray& xml) const
    {
        if (!schema_)
            return "schema not loaded";
        xmlDocPtr doc =
            xmlReadMemory(xml.constData(), int(xml.size()), "record.xml", nullptr, XML_PARSE_NONET);
        if (!doc)
            return "not well-formed";
        std::string errors;
        xmlSchemaValidCtxtPtr ctx = xmlSchemaNewValidCtxt(schema_);
        xmlSchemaSetValidStructuredErrors(
            ctx,
            [](void* out, xmlErrorPtr e) {
                *static_cast<std::string*>(out) += std::to_string(e->line) + ": " + e->message;
            },
            &errors);
        const int rc = xmlSchemaValidateDoc(ctx, doc);
        xmlSchemaFreeValidCtxt(ctx);
        xmlFreeDoc(doc);
        return rc == 0 ? std::string() : errors.empty() ? "invalid" : errors;
    }

private:
    xmlSchemaPtr schema_ = nullptr;
};

// The texts an XPath over a record finds (the record's namespace as "e").
QStringList texts(const QByteArray& xml, const char* xpath)
{
    QStringList found;
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "record.xml", nullptr, XML_PARSE_NONET);
    if (!doc)
        return found;
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(ctx, BAD_CAST "e", BAD_CAST "https://archivists.org/ns/eac/v2");
    xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST xpath, ctx);
    if (result && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlChar* s = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
            found << QString::fromUtf8(reinterpret_cast<const char*>(s));
            xmlFree(s);
        }
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(ctx);
    xmlFreeDoc(doc);
    return found;
}

class EacExportTest : public ExchangeTest {
protected:
    std::map<QString, QByteArray> exportAll(const exchange::EacExportOptions& options = {})
    {
        const QString path = dir.filePath(u"records.zip"_s);
        exchange::exportEacArchive(db, path, options);
        return readArchive(path);
    }
};

TEST_P(EacExportTest, EveryRecordIsValidAndNamedAfterItsCode)
{
    const auto records = exportAll();
    QStringList names;
    for (const auto& [name, xml] : records)
        names << name;
    EXPECT_EQ(names, (QStringList{u"01.03-1.xml"_s, u"01.03-2.xml"_s, u"01.03-9.xml"_s,
                                  u"01.03-9_%1.xml"_s.arg(twinB), u"org-%1.xml"_s.arg(nocode),
                                  u"org.._.._etc_passwd.xml"_s}));
    static const Schema schema;
    for (const auto& [name, xml] : records)
        EXPECT_EQ(schema.check(xml), "") << name.toStdString() << "\n" << xml.toStdString();

    EXPECT_EQ(texts(records.at(u"org-%1.xml"_s.arg(nocode)), "//e:recordId"),
              QStringList{u"org-%1"_s.arg(nocode)});
    EXPECT_EQ(texts(records.at(u"org.._.._etc_passwd.xml"_s), "//e:recordId"),
              QStringList{u"../../etc/passwd"_s});
}

TEST_P(EacExportTest, RegisterValuesLandWhereACatalogueReadsThem)
{
    const QByteArray xml = exportAll().at(u"01.03-1.xml"_s);
    EXPECT_EQ(texts(xml, "//e:recordId"), QStringList{u"01.03-1"_s});
    EXPECT_EQ(texts(xml, "//e:identity/e:entityType/@value"), QStringList{u"corporateBody"_s});
    EXPECT_EQ(texts(xml, "//e:nameEntry[@status='authorized']/e:part"),
              QStringList{u"Дума муниципального образования «Карагай»"_s});
    EXPECT_EQ(texts(xml, "//e:nameEntry[@status='alternative']/e:part"),
              (QStringList{u"Карагайский райсовет"_s, u"Исполком"_s}));
    EXPECT_EQ(texts(xml, "//e:nameEntry[e:part='Карагайский райсовет']//e:fromDate/@standardDate"),
              QStringList{u"1951"_s});
    EXPECT_EQ(texts(xml, "//e:nameEntry[e:part='Карагайский райсовет']//e:toDate/@standardDate"),
              QStringList{u"1996-03-15"_s});
    // A date that is not one is kept as text, without a standard form.
    EXPECT_EQ(texts(xml, "//e:nameEntry[e:part='Исполком']//e:fromDate"), QStringList{u"около 1950"_s});
    EXPECT_EQ(texts(xml, "//e:nameEntry[e:part='Исполком']//e:fromDate/@standardDate"), QStringList{});
    EXPECT_EQ(texts(xml, "//e:existDates//e:fromDate/@standardDate"), QStringList{u"1951-03-15"_s});
    EXPECT_EQ(texts(xml, "//e:place/e:address/e:addressLine"), QStringList{u"ул. Ленина, 1, Пермь"_s});
    EXPECT_EQ(texts(xml, "//e:function/e:term"),
              (QStringList{u"01 Органы власти"_s, u"01.03 Органы местного самоуправления"_s}));
    EXPECT_EQ(texts(xml, "//e:localDescription[@localType='ownership']/e:term"),
              QStringList{u"Муниципальная"_s});
    EXPECT_EQ(texts(xml, "//e:localDescription[@localType='profile']/e:term"),
              QStringList{u"Государственный архив"_s});
    EXPECT_EQ(texts(xml, "//e:localDescription[@localType='supervisor']/e:term"),
              QStringList{u"Ильина С. Ю."_s});
    // One paragraph a line; a control character XML cannot hold is dropped.
    EXPECT_EQ(texts(xml, "//e:biogHist/e:p"),
              (QStringList{u"Образована в 1951 г."_s, u"С 1996 г. — Дума."_s}));
}

TEST_P(EacExportTest, AFormerNameThatIsAnotherOrganisationsNameLinksThem)
{
    const auto records = exportAll();
    // The council bears the Duma's former name now (spaces and case aside).
    EXPECT_EQ(texts(records.at(u"01.03-1.xml"_s), "//e:relation/e:relationType"),
              QStringList{u"successor"_s});
    EXPECT_EQ(texts(records.at(u"01.03-1.xml"_s), "//e:relation/e:targetEntity/e:part[@localType='code']"),
              QStringList{u"01.03-2"_s});
    EXPECT_EQ(texts(records.at(u"01.03-2.xml"_s), "//e:relation/e:relationType"),
              QStringList{u"predecessor"_s});
    EXPECT_EQ(texts(records.at(u"01.03-2.xml"_s), "//e:relation/e:targetEntity/e:part[1]"),
              QStringList{u"Дума муниципального образования «Карагай»"_s});
    EXPECT_EQ(texts(records.at(u"01.03-9.xml"_s), "//e:relation"), QStringList{});
}

TEST_P(EacExportTest, OnlyTheOrganisationsAsked)
{
    exchange::EacExportOptions options;
    options.ids = {council, duma, 999999};
    options.agencyName = u"Архивный отдел администрации"_s;
    const auto records = exportAll(options);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(texts(records.at(u"01.03-2.xml"_s), "//e:agencyName"),
              QStringList{u"Архивный отдел администрации"_s});
    // Links still reach organisations that were not exported.
    EXPECT_EQ(texts(records.at(u"01.03-2.xml"_s), "//e:relation/e:relationType"),
              QStringList{u"predecessor"_s});
}

INSTANTIATE_TEST_SUITE_P(Engines, EacExportTest, ::testing::Values(test::Engine::File, test::Engine::Server),
                         test::engineName);

TEST(StandardDate, RegisterDatesAsIso)
{
    const std::pair<QString, QString> cases[] = {
        {u"1951"_s, u"1951"_s},
        {u" 1951 "_s, u"1951"_s},
        {u"15.03.1990"_s, u"1990-03-15"_s},
        {u"5.3.1990"_s, u"1990-03-05"_s},
        {u"1990-03-15"_s, u"1990-03-15"_s},
        {u"31.02.1990"_s, QString()},
        {u"около 1950"_s, QString()},
        {u"195"_s, QString()},
        {QString(), QString()},
    };
    for (const auto& [entered, iso] : cases)
        EXPECT_EQ(exchange::standardDate(entered), iso) << entered.toStdString();
}

} // namespace
