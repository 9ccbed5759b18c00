// EAC-CPF records taken into a register through the workbook's check, plan
// and run: the round trip gives the same organisations and former names for
// what a record carries, bad records are listed by file, line and element
// while nothing is written, hostile archives are refused within bounded time
// and memory.

#include "ExchangeFixture.h"

#include "../xlsx/ZipTestUtil.h"
#include "data/CodeLists.h"
#include "data/exchange/EacExport.h"
#include "data/exchange/EacRecord.h"
#include "data/exchange/RegisterImport.h"
#include "runtime/core/Error.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

using namespace Qt::Literals::StringLiterals;

namespace {

class EacImportTest : public ExchangeTest {
protected:
    QString exportedZip()
    {
        const QString path = dir.filePath(u"a.zip"_s);
        exchange::exportEacArchive(db, path);
        return path;
    }

    // What a record carries of every organisation, in id order, with its
    // former names; the historical note as the record keeps it (one line a
    // paragraph, without control characters).
    static QStringList carried(rt::Connection& c)
    {
        QStringList out;
        rt::Statement st(
            c, u"SELECT o.id, o.code, o.shortname, o.address, o.arch_address, o.date_of_origin, o.ownership, "
               "o.profile, s.name, o.hist_refer, b.code, sb.code, sb.title FROM organisations o "
               "LEFT JOIN supervisors s ON s.id = o.kurator_id LEFT JOIN branches b ON b.id = o.branch "
               "LEFT JOIN branches sb ON sb.id = o.subbranch ORDER BY o.id"_s);
        while (st.step()) {
            QStringList row;
            for (int i = 1; i < 13; ++i)
                row << (st.columnClass(i) == rt::StorageClass::Null ? u"∅"_s : st.text(i));
            QStringList paragraphs;
            for (QString p : row[8].split(QRegularExpression(u"\r\n|\r|\n"_s))) {
                p.remove(QRegularExpression(u"[\\x00-\\x08\\x0b\\x0c\\x0e-\\x1f]"_s));
                if (!p.trimmed().isEmpty())
                    paragraphs << p.trimmed();
            }
            row[8] = paragraphs.join(u'\n');
            rt::Statement names(c,
                                u"SELECT fullname, date_s, date_e FROM names WHERE org_id = ? ORDER BY id"_s);
            names.bind(1, st.int64(0));
            while (names.step())
                row << u"[%1|%2|%3]"_s.arg(names.text(0), names.text(1), names.text(2));
            out << row.join(u" · "_s);
        }
        return out;
    }

    qlonglong count(rt::Connection& c, const QString& table)
    {
        rt::Statement st(c, u"SELECT COUNT(*) FROM "_s + table);
        st.step();
        return st.int64(0);
    }

    // Imports records found to be good into the target, which then holds
    // what they carry of the source's organisations, in whatever order.
    void importCarriesTheSameInAnyOrder(const QString& path)
    {
        exchange::RegisterImport import(target);
        const exchange::ImportPlan plan = import.check(path);
        ASSERT_TRUE(plan.problems.isEmpty())
            << exchange::problemText(plan.problems.constFirst()).toStdString();
        import.run();
        QStringList expected = carried(db);
        QStringList got = carried(target);
        expected.sort();
        got.sort();
        EXPECT_EQ(got, expected);
    }

    QStringList problems(const QString& path)
    {
        exchange::RegisterImport import(target);
        const exchange::ImportPlan plan = import.check(path);
        QStringList texts;
        for (const exchange::ImportProblem& p : plan.problems)
            texts << exchange::problemText(p);
        if (!texts.isEmpty()) {
            EXPECT_THROW(import.run(), rt::Error);
        }
        return texts;
    }
};

TEST_P(EacImportTest, RoundTripGivesTheSameOrganisationsAndFormerNames)
{
    openTarget();
    const QString zip = exportedZip();
    exchange::RegisterImport import(target);
    const exchange::ImportPlan plan = import.check(zip);
    ASSERT_TRUE(plan.problems.isEmpty()) << exchange::problemText(plan.problems.constFirst()).toStdString();
    EXPECT_EQ(plan.newOrganisations, 6);
    EXPECT_EQ(plan.updatedOrganisations, 0);
    EXPECT_EQ(plan.newBranches, 2);
    EXPECT_EQ(plan.newSupervisors, 1);
    EXPECT_EQ(plan.detailRows.value(u"names"_s), 2);
    EXPECT_EQ(count(target, u"organisations"_s), 0) << "the check writes nothing";
    const exchange::ImportPlan did = import.run();
    EXPECT_EQ(did.newOrganisations, plan.newOrganisations);
    EXPECT_EQ(did.detailRows, plan.detailRows);
    EXPECT_EQ(carried(target), carried(db));

    // The number within the sub-branch comes from the code.
    rt::Statement num(target, u"SELECT num FROM organisations WHERE code = '01.03-2'"_s);
    ASSERT_TRUE(num.step());
    EXPECT_EQ(num.int64(0), 2);

    // The same records again update the organisations they came from, but
    // the one without a code, which has nothing to be matched by.
    exchange::RegisterImport again(target);
    const exchange::ImportPlan second = again.check(zip);
    ASSERT_TRUE(second.problems.isEmpty());
    EXPECT_EQ(second.updatedOrganisations, 5);
    EXPECT_EQ(second.newOrganisations, 1);
    EXPECT_EQ(second.detailRows.value(u"names"_s), 0) << "former names are not added twice";
    again.run();
    EXPECT_EQ(count(target, u"organisations"_s), 7);
    EXPECT_EQ(count(target, u"names"_s), 2);
}

TEST_P(EacImportTest, AFolderOfRecordsIsTakenAsTheZipIs)
{
    openTarget();
    const QString folder = dir.filePath(u"records"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [name, bytes] : xlsxtest::readZip(exportedZip())) {
        QFile f(folder + u'/' + QString::fromStdString(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    // Other files of the folder are no records and are left alone.
    QFile other(folder + u"/readme.txt"_s);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("не запись");
    other.close();

    // A folder is read in name order, not in the archive's.
    importCarriesTheSameInAnyOrder(folder);
}

// Other systems write the same records with a prefix for the namespace;
// they are the same records.
TEST_P(EacImportTest, RecordsWrittenWithAPrefixAreTakenAsTheSame)
{
    openTarget();
    std::vector<std::pair<std::string, std::string>> entries;
    for (auto& [name, bytes] : xlsxtest::readZip(exportedZip())) {
        std::string text = QString::fromStdString(bytes)
                               .replace(QRegularExpression(u"<(/?)([A-Za-z])"_s), u"<\\1eac:\\2"_s)
                               .toStdString();
        text = xlsxtest::replaced(text, "xmlns=\"https://archivists.org/ns/eac/v2\"",
                                  "xmlns:eac=\"https://archivists.org/ns/eac/v2\"");
        ASSERT_NE(text.find("<eac:eac xmlns:eac="), std::string::npos) << name;
        entries.emplace_back(name, text);
    }
    const QString zip = dir.filePath(u"prefixed.zip"_s);
    xlsxtest::writeZip(zip, entries);
    // The archive is written back in name order, not in the export's.
    importCarriesTheSameInAnyOrder(zip);
}

// A valid record of the fixture's first organisation, to be spoilt.
std::string record()
{
    exchange::EacOrganisation org;
    org.id = 1;
    org.code = u"01.03-1"_s;
    org.name = u"Дума"_s;
    org.branch = u"01 Органы власти"_s;
    org.subbranch = u"01.03 Органы местного самоуправления"_s;
    org.ownership = codes::textOf(codes::ownership(), 3);
    org.dateOfOrigin = u"1951-03-15"_s;
    org.formerNames = {{u"Райсовет"_s, u"1951"_s, u"1996"_s}};
    return exchange::eacRecord(org, {u"Архив"_s, QDateTime(QDate(2026, 1, 1), QTime(10, 0))}).toStdString();
}

int lineOf(const std::string& s, const std::string& what)
{
    const size_t at = s.find(what);
    return int(std::count(s.begin(), s.begin() + qsizetype(at), '\n')) + 1;
}

struct BadRecord {
    const char* name;
    std::string entry;
    std::string bytes;
    QString problem;
};

TEST_P(EacImportTest, EveryBadRecordIsListedAndNothingIsWritten)
{
    openTarget();
    const std::string good = record();
    const std::string laughs =
        R"(<?xml version="1.0"?><!DOCTYPE eac [<!ENTITY a "ha"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">)"
        R"(<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]>)"
        "\n<eac xmlns=\"https://archivists.org/ns/eac/v2\"><control><recordId>&d;</recordId></control></eac>";
    // The standard form, when there is one, is what is read.
    const std::string badDate =
        xlsxtest::replaced(good, "<fromDate standardDate=\"1951-03-15\">1951-03-15<", "<fromDate>вчера<");
    const std::string badOwnership =
        xlsxtest::replaced(good, codes::textOf(codes::ownership(), 3).toStdString(), "Коммуна");
    const std::string badTerm = xlsxtest::replaced(good, "01 Органы власти", "Органы власти");
    const std::string person = xlsxtest::replaced(good, "corporateBody", "person");
    std::string nesting;
    for (int i = 0; i < 100000; ++i)
        nesting += "<a>";
    for (int i = 0; i < 100000; ++i)
        nesting += "</a>";
    const std::string deep = xlsxtest::replaced(good, "<recordId>", nesting + "<recordId>");
    const BadRecord cases[] = {
        {"entities through a DOCTYPE", "laughs.xml", laughs,
         u"файл laughs.xml, строка 1, элемент DOCTYPE: объявление типа документа (DOCTYPE) в записи не "
         "допускается"_s},
        {"not XML", "broken.xml", "<eac xmlns=\"https://archivists.org/ns/eac/v2\">\n<control>\n</eac>",
         u"файл broken.xml, строка 3: не XML: закрывающий тег не соответствует открывающему"_s},
        {"wrong root", "root.xml", "<?xml version=\"1.0\"?>\n<record/>",
         u"файл root.xml, строка 2, элемент record: не запись EAC-CPF 2.0: ожидается элемент eac в "
         "пространстве имён https://archivists.org/ns/eac/v2"_s},
        {"wrong namespace", "ns.xml",
         xlsxtest::replaced(good, "https://archivists.org/ns/eac/v2", "urn:isbn:1-931666-33-4"),
         u"файл ns.xml, строка 2, элемент eac: не запись EAC-CPF 2.0: ожидается элемент eac в пространстве "
         "имён https://archivists.org/ns/eac/v2"_s},
        {"not a record at all", "notes.txt", "просто текст",
         u"файл notes.txt: не запись EAC-CPF: в архиве ожидаются только файлы .xml"_s},
        {"a person", "person.xml", person,
         u"файл person.xml, строка %1, элемент entityType: запись не об организации (entityType «person», "
         "ожидается corporateBody)"_s.arg(lineOf(person, "<identity>"))},
        {"elements nested without end", "deep.xml", deep,
         u"файл deep.xml, строка %1: элементы вложены глубже 64 уровней: это не запись EAC-CPF"_s.arg(
             lineOf(deep, "<recordId>"))},
        {"date that is not one", "date.xml", badDate,
         u"файл date.xml, строка %1, элемент fromDate: в столбце date_of_origin не дата: «вчера»"_s.arg(
             lineOf(badDate, ">вчера<"))},
        {"ownership outside its list", "own.xml", badOwnership,
         u"файл own.xml, строка %1, элемент localDescription: форма собственности «Коммуна» не входит в "
         "список"_s.arg(lineOf(badOwnership, "localType=\"ownership\""))},
        {"branch term without its code", "term.xml", badTerm,
         u"файл term.xml, строка %1, элемент function: термин отрасли «Органы власти» не начинается с её "
         "кода (01)"_s.arg(lineOf(badTerm, "localType=\"branch\""))},
    };
    for (const BadRecord& c : cases) {
        const QString zip = dir.filePath(u"bad.zip"_s);
        QFile::remove(zip);
        xlsxtest::writeZip(zip, {{"good.xml", good}, {c.entry, c.bytes}});
        EXPECT_EQ(problems(zip), QStringList{c.problem}) << c.name;
        EXPECT_EQ(count(target, u"organisations"_s), 0) << c.name;
        EXPECT_EQ(count(target, u"branches"_s), 0) << c.name;
    }
}

TALVEN_ON_BOTH_ENGINES(EacImportTest);

struct HostileArchive {
    const char* name;
    std::function<void(const QString& path)> write;
    QString message; // a fragment of the error
};

// Archives that would take unbounded time or memory, or write outside, are
// refused as a whole before their records are looked at.
TEST(EacImportHostile, HostileArchivesAreRefusedWithinBoundedTime)
{
    QTemporaryDir dir;
    rt::Connection db;
    test::createRegister(dir.filePath(u"r.sdb"_s));
    db.open(dir.filePath(u"r.sdb"_s), {});
    const std::string good = record();
    const std::string bomb(64u << 20, ' ');
    const HostileArchive cases[] = {
        {"an entry inflating far past its cap",
         [&](const QString& p) {
             xlsxtest::writeZip(p, {{"a.xml", bomb}});
         },
         u"файл a.xml слишком велик"_s},
        {"an entry inflating past its declared size",
         [&](const QString& p) {
             xlsxtest::writeZip(p, {{"a.xml", std::string(3u << 20, ' ') + good}});
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             QByteArray bytes = f.readAll();
             xlsxtest::lieAboutSize(bytes, "a.xml", 1000);
             f.seek(0);
             f.write(bytes);
         },
         u"распаковывается больше объявленного размера"_s},
        {"too many entries",
         [&](const QString& p) {
             xlsxtest::Parts parts;
             for (int i = 0; i < 200001; ++i)
                 parts.push_back({std::to_string(i) + ".xml", ""});
             xlsxtest::writeZip(p, parts);
         },
         u"слишком много элементов"_s},
        {"an entry climbing out",
         [&](const QString& p) {
             xlsxtest::writeZip(p, {{"../../etc/evil.xml", good}});
         },
         u"недопустимое имя элемента «../../etc/evil.xml»"_s},
        {"not a zip",
         [&](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(good.data(), qint64(good.size()));
         },
         u"это не архив ZIP"_s},
    };
    for (const HostileArchive& c : cases) {
        const QString path = dir.filePath(u"hostile.zip"_s);
        QFile::remove(path);
        c.write(path);
        QElapsedTimer timer;
        timer.start();
        exchange::RegisterImport import(db);
        try {
            import.check(path);
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const rt::Error& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << c.name << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(u"Архив записей"_s))
                << c.name << ": " << e.message().toStdString();
        }
        EXPECT_LT(timer.elapsed(), 20000) << c.name;
    }
}

} // namespace
