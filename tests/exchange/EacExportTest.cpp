// Organisations written as EAC-CPF records: every record valid against the
// standard's schema, the register's values in the places an archival
// catalogue reads them, and file names that stay inside the archive.

#include "../datamodule/ChangeLogFixture.h"
#include "ExchangeFixture.h"

#include "data/exchange/EacExport.h"
#include "data/exchange/EacHistory.h"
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

TALVEN_ON_BOTH_ENGINES(EacExportTest);

// The change log's entries of an organisation as its record's maintenance
// events: the card's stores, each with its user and time, then the export.
class EacHistory : public ChangeLogTest {
protected:
    rt::Connection& db() { return mod->myServer; }

    qlonglong lastEntry()
    {
        rt::Statement st(db(), u"SELECT COALESCE(MAX(id), 0) FROM change_log"_s);
        st.step();
        return st.int64(0);
    }

    // The entries written since `after` as stored by user at when.
    void stamp(qlonglong after, const QString& when, const QString& user)
    {
        rt::Statement st(db(), u"UPDATE change_log SET changed_at = ?, user_name = ? WHERE id > ?"_s);
        st.bind(1, when).bind(2, user).bind(3, after);
        st.exec();
    }

    std::map<QString, QByteArray> exportAll()
    {
        const QString path = workDir->file(u"records.zip"_s);
        exchange::exportEacArchive(db(), path);
        return readArchive(path);
    }

    static QStringList times(const QByteArray& xml)
    {
        QStringList shown;
        for (const QString& t : texts(xml, "//e:maintenanceEvent/e:eventDateTime/@standardDateTime"))
            shown << t.left(19);
        return shown;
    }
};

TEST_P(EacHistory, TheCardsStoresAreEventsOfTheirUsers)
{
    TDBModData& m = start();
    ASSERT_TRUE(m.HasChangeLog);
    qlonglong mark = lastEntry();
    m.NewOrganisation(1, 1, u"01"_s);
    m.myOrgs->setValue(u"shortname"_s, u"Комбинат"_s);
    m.myOrgs->post();
    stamp(mark, u"2026-03-02 09:00:00"_s, u"ivanova"_s);

    // Two fields in one store: one event.
    mark = lastEntry();
    m.myOrgs->edit();
    m.myOrgs->setValue(u"address"_s, u"ул. Мира, 5"_s);
    m.myOrgs->setValue(u"director"_s, u"Орлов"_s);
    m.myOrgs->post();
    stamp(mark, u"2026-03-05 14:30:00"_s, u"petrov"_s);

    // A document row of the card and a field of the organisation.
    mark = lastEntry();
    m.myDocs->append();
    m.myDocs->setValue(u"doctype"_s, qlonglong(1));
    m.myDocs->setValue(u"total"_s, qlonglong(7));
    m.myDocs->post();
    m.myOrgs->edit();
    m.myOrgs->setValue(u"shortname"_s, u"Комбинат № 1"_s);
    m.myOrgs->post();
    stamp(mark, u"2026-04-01 10:00:00"_s, u"ivanova"_s);

    const auto records = exportAll();
    static const Schema schema;
    for (const auto& [name, xml] : records)
        EXPECT_EQ(schema.check(xml), "") << name.toStdString() << "\n" << xml.toStdString();
    const QByteArray xml = records.at(u"01-2.xml"_s);
    EXPECT_EQ(texts(xml, "//e:maintenanceEvent/@maintenanceEventType"),
              (QStringList{u"created"_s, u"updated"_s, u"updated"_s, u"derived"_s}));
    EXPECT_EQ(texts(xml, "//e:maintenanceEvent/e:agent"),
              (QStringList{u"ivanova"_s, u"petrov"_s, u"ivanova"_s, u"Тальвен"_s}));
    EXPECT_EQ(texts(xml, "//e:maintenanceEvent/e:agent/@agentType"),
              (QStringList{u"human"_s, u"human"_s, u"human"_s, u"machine"_s}));
    const QStringList when = times(xml);
    ASSERT_EQ(when.size(), 4);
    EXPECT_EQ(when.mid(0, 3),
              (QStringList{u"2026-03-02T09:00:00"_s, u"2026-03-05T14:30:00"_s, u"2026-04-01T10:00:00"_s}));
    EXPECT_EQ(texts(xml, "//e:maintenanceEvent/e:eventDescription"),
              (QStringList{u"Внесена в реестр"_s,
                           u"Изменено: "_s + data::fieldLabel(u"organisations"_s, u"address"_s) + u", "_s +
                               data::fieldLabel(u"organisations"_s, u"director"_s),
                           u"Изменено: Текущие документы: добавлено, "_s +
                               data::fieldLabel(u"organisations"_s, u"shortname"_s),
                           u"Выгружено из реестра организаций"_s}));
    // The organisation stored before the log began has the export's event only.
    EXPECT_EQ(texts(records.at(u"01-1.xml"_s), "//e:maintenanceEvent/@maintenanceEventType"),
              QStringList{u"derived"_s});
}

TEST_P(EacHistory, OneEventPerMomentAndUserTheNewestKept)
{
    start();
    const auto log = [&](const QString& when, const QString& user, const QString& table, int kind,
                         const QString& field) {
        rt::Statement st(db(),
                         u"INSERT INTO change_log (changed_at, user_name, org_id, table_name, kind, field, "
                         u"label) VALUES (?, ?, 1, ?, ?, ?, ?)"_s);
        st.bind(1, when).bind(2, user).bind(3, table).bind(4, qlonglong(kind)).bind(5, field);
        st.bind(6, data::fieldLabel(table, field));
        st.exec();
    };
    log(u"2025-01-01 08:00:00"_s, u"a"_s, u"organisations"_s, 1, u"shortname"_s);
    log(u"2025-01-01 08:00:00"_s, u"a"_s, u"organisations"_s, 1, u"code"_s);
    for (int day = 1; day <= 5; ++day)
        log(u"2025-02-%1 08:00:00"_s.arg(QString::number(day).rightJustified(2, u'0')), u"b"_s,
            u"organisations"_s, 2, u"notes"_s);
    // The same moment by two users: two events.
    log(u"2025-03-01 08:00:00"_s, u"b"_s, u"losses"_s, 3, u"count"_s);
    log(u"2025-03-01 08:00:00"_s, u"c"_s, u"organisations"_s, 2, u"director"_s);
    log(u"not a time"_s, u"c"_s, u"organisations"_s, 2, u"director"_s);

    const auto history = exchange::readMaintenanceHistory(db(), 3);
    ASSERT_EQ(history.size(), 1);
    QStringList shown;
    for (const exchange::MaintenanceEvent& e : history.value(1))
        shown << e.when.toString(u"MM-dd "_s) + e.agent + u' ' + QString::number(e.type) + u' ' +
                     e.description;
    const QString notes = data::fieldLabel(u"organisations"_s, u"notes"_s);
    const QString director = data::fieldLabel(u"organisations"_s, u"director"_s);
    EXPECT_EQ(shown, (QStringList{u"01-01 a 0 Внесена в реестр"_s, u"02-05 b 1 Изменено: "_s + notes,
                                  u"03-01 b 1 Изменено: Утраты документов: удалено"_s,
                                  u"03-01 c 1 Изменено: "_s + director}));
    EXPECT_EQ(exchange::readMaintenanceHistory(db()).value(1).size(), 8);
}

TEST_P(EacHistory, WithoutTheLogOnlyTheExport)
{
    withLog = false;
    TearDown();
    SetUp();
    TDBModData& m = start();
    ASSERT_FALSE(m.HasChangeLog);
    m.myOrgs->edit();
    m.myOrgs->setValue(u"shortname"_s, u"Завод № 3"_s);
    m.myOrgs->post();
    const auto records = exportAll();
    const QByteArray xml = records.at(u"01-1.xml"_s);
    static const Schema schema;
    EXPECT_EQ(schema.check(xml), "");
    EXPECT_EQ(texts(xml, "//e:maintenanceEvent/@maintenanceEventType"), QStringList{u"derived"_s});
    EXPECT_EQ(texts(xml, "//e:maintenanceEvent/e:agent"), QStringList{u"Тальвен"_s});
}

INSTANTIATE_TEST_SUITE_P(Engines, EacHistory, ::testing::Values(test::Engine::File, test::Engine::Server),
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
