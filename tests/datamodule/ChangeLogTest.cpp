// The change log: the entries every kind of stored change writes, on both
// engines; the change and its entries stored together or not at all; a value
// put back and a deleted organisation stored again; a register without it.
#include "ChangeLogFixture.h"

#include <QDateTime>

#include <functional>

namespace {

// An entry as "table kind field: old → new" (∅ for empty).
QString described(const data::ChangeEntry& e)
{
    static const char* const kinds[] = {"?", "I", "U", "D"};
    const auto shown = [](const QVariant& v) {
        return rt::storageClass(v) == rt::StorageClass::Null ? u"∅"_s : v.toString();
    };
    return e.table + u' ' + QString::fromLatin1(kinds[int(e.kind)]) + u' ' + e.field + u": "_s +
           shown(e.oldValue) + u" → "_s + shown(e.newValue);
}

// Oldest first, the order they were written in.
QStringList described(const QList<data::ChangeEntry>& entries)
{
    QStringList lines;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        lines << described(*it);
    return lines;
}

void change(rt::Dataset* ds, const QString& column, const QVariant& value)
{
    ds->edit();
    ds->setValue(column, value);
    ds->post();
}

struct ChangeCase {
    const char* name;
    std::function<void(TDBModData&)> act;
    QStringList expected;
};

const ChangeCase Cases[] = {
    {"OrganisationField",
     [](TDBModData& m) { change(m.myOrgs, u"shortname"_s, u"Завод №2"_s); },
     {u"organisations U shortname: Завод → Завод №2"_s}},
    {"FieldSetToEmpty",
     [](TDBModData& m) { change(m.myOrgs, u"director"_s, QVariant()); },
     {u"organisations U director: Иванов → ∅"_s}},
    {"MemoWithLineBreaks",
     [](TDBModData& m) { change(m.myOrgs, u"notes"_s, u"первая\nвторая\r\nтретья"_s); },
     {u"organisations U notes: ∅ → первая\nвторая\r\nтретья"_s}},
    {"ValueTypedBackIsNoChange",
     [](TDBModData& m) {
         m.myOrgs->edit();
         m.myOrgs->setValue(u"shortname"_s, u"Другое"_s);
         m.myOrgs->setValue(u"shortname"_s, u"Завод"_s);
         m.myOrgs->post();
     },
     {}},
    {"CardCancelled",
     [](TDBModData& m) {
         m.myOrgs->edit();
         m.myOrgs->setValue(u"shortname"_s, u"Другое"_s);
         m.myDocs->edit();
         m.myDocs->setValue(u"total"_s, qlonglong(99));
         m.myDocs->cancel();
         m.myOrgs->cancel();
     },
     {}},
    {"DocumentAdded",
     [](TDBModData& m) {
         m.myDocs->append();
         m.myDocs->setValue(u"doctype"_s, qlonglong(2));
         m.myDocs->setValue(u"total"_s, qlonglong(5));
         m.myDocs->post();
     },
     {u"documents I doctype: ∅ → 2"_s, u"documents I total: ∅ → 5"_s}},
    {"DocumentChanged",
     [](TDBModData& m) { change(m.myDocs, u"total"_s, qlonglong(12)); },
     {u"documents U total: 10 → 12"_s}},
    {"DocumentDeleted",
     [](TDBModData& m) { m.myDocs->deleteRecord(); },
     {u"documents D doctype: 1 → ∅"_s, u"documents D total: 10 → ∅"_s}},
    {"LossChanged",
     [](TDBModData& m) { change(m.myLosses, u"reason"_s, u"затопление"_s); },
     {u"losses U reason: пожар → затопление"_s}},
    {"CheckDeleted",
     [](TDBModData& m) { m.DeleteCheck(); },
     {u"events D type: 1 → ∅"_s, u"events D executive: Сидоров → ∅"_s}},
    {"SeminarAdded",
     [](TDBModData& m) {
         m.AddSeminar();
         m.mySeminars->setValue(u"topic"_s, u"Номенклатура"_s);
         m.PostSeminar();
     },
     {u"seminars I topic: ∅ → Номенклатура"_s}},
    {"RenamingChanged",
     [](TDBModData& m) { change(m.myNames, u"fullname"_s, u"Комбинат"_s); },
     {u"names U fullname: Фабрика → Комбинат"_s}},
    {"SupervisorRenamed",
     [](TDBModData& m) { change(m.myVisors, u"name"_s, u"Петрова А.Б."_s); },
     {u"supervisors U name: Петрова А.А. → Петрова А.Б."_s}},
    {"BranchAdded",
     [](TDBModData& m) { m.AddBranch(u"Транспорт"_s, 0); },
     {u"branches I title: ∅ → Транспорт"_s, u"branches I code: ∅ → 2"_s, u"branches I parent_id: ∅ → 0"_s}},
    {"BranchRenamed",
     [](TDBModData& m) { m.RenameBranch(1, u"Индустрия"_s); },
     {u"branches U title: Промышленность → Индустрия"_s}},
    {"BranchDeleted",
     [](TDBModData& m) { m.DeleteBranch(1); },
     {u"branches D title: Промышленность → ∅"_s, u"branches D code: 1 → ∅"_s,
      u"branches D parent_id: 0 → ∅"_s}},
    {"OrganisationDeleted",
     [](TDBModData& m) { m.DeleteOrganisation(); },
     {u"documents D doctype: 1 → ∅"_s, u"documents D total: 10 → ∅"_s, u"losses D count: 2 → ∅"_s,
      u"losses D reason: пожар → ∅"_s, u"events D type: 1 → ∅"_s, u"events D executive: Сидоров → ∅"_s,
      u"seminars D topic: Описи → ∅"_s, u"names D fullname: Фабрика → ∅"_s,
      u"organisations D branch: 1 → ∅"_s, u"organisations D subbranch: 1 → ∅"_s,
      u"organisations D num: 1 → ∅"_s, u"organisations D code: 01-1 → ∅"_s,
      u"organisations D shortname: Завод → ∅"_s, u"organisations D director: Иванов → ∅"_s}},
};

class ChangeEntries : public ChangeLogTest {};

TEST_P(ChangeEntries, EveryTableAndKindOfChange)
{
    for (const ChangeCase& c : Cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        TDBModData& m = start();
        ASSERT_TRUE(m.HasChangeLog);
        c.act(m);
        EXPECT_EQ(described(entries()), c.expected);
    }
}

TEST_P(ChangeEntries, NameTheOrganisationTheUserAndTheLabel)
{
    TDBModData& m = start();
    const QString before = QDateTime::currentDateTime().addSecs(-1).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    change(m.myDocs, u"total"_s, qlonglong(12));
    change(m.myOrgs, u"shortname"_s, u"Завод №2"_s);
    const QList<data::ChangeEntry> all = entries();
    ASSERT_EQ(all.size(), 2);
    const data::ChangeEntry& org = all[0];
    const data::ChangeEntry& doc = all[1];
    // The organisation's own entry names it as it is after the change.
    EXPECT_EQ(org.orgName, u"Завод №2"_s);
    EXPECT_EQ(org.label, u"Наименование"_s);
    EXPECT_EQ(doc.orgCode, u"01-1"_s);
    EXPECT_EQ(doc.orgName, u"Завод"_s);
    EXPECT_EQ(doc.orgId.toLongLong(), 1);
    EXPECT_EQ(doc.label, u"Кол-во единиц хранения: Всего"_s);
    EXPECT_EQ(doc.user, data::ChangeLog::loginName());
    EXPECT_FALSE(doc.user.isEmpty());
    EXPECT_EQ(doc.role.isEmpty(), GetParam() == test::Engine::File);
    EXPECT_GE(doc.when, before);
    EXPECT_LE(doc.when, QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));

    data::ChangeFilter onlyDocs;
    onlyDocs.table = u"documents"_s;
    onlyDocs.field = u"total"_s;
    EXPECT_EQ(described(entries(onlyDocs)), QStringList{u"documents U total: 10 → 12"_s});
    data::ChangeFilter tomorrow;
    tomorrow.from = QDate::currentDate().addDays(1);
    EXPECT_TRUE(entries(tomorrow).isEmpty());
    data::ChangeFilter today;
    today.from = today.to = QDate::currentDate();
    EXPECT_EQ(entries(today).size(), 2);
}

// The log's table gone under the program: the change ran, its entry cannot be
// written, and the change is not stored either.
TEST_P(ChangeEntries, AChangeIsNeverStoredWithoutItsEntry)
{
    const std::pair<const char*, std::function<void(TDBModData&)>> faults[] = {
        {"post", [](TDBModData& m) { change(m.myOrgs, u"shortname"_s, u"Завод №2"_s); }},
        {"insert",
         [](TDBModData& m) {
             m.myDocs->append();
             m.myDocs->setValue(u"total"_s, qlonglong(5));
             m.myDocs->post();
         }},
        {"delete with details", [](TDBModData& m) { m.DeleteOrganisation(); }},
        {"branch", [](TDBModData& m) { m.RenameBranch(1, u"Индустрия"_s); }},
    };
    for (const auto& [name, act] : faults) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        TDBModData& m = start();
        m.myServer.exec(u"DROP TABLE change_log"_s);
        EXPECT_THROW(act(m), rt::DbError);
        rt::Connection other;
        openOther(other);
        rt::Statement st(other, u"SELECT shortname, (SELECT COUNT(*) FROM documents), "
                                u"(SELECT title FROM branches WHERE id = 1) FROM organisations"_s);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.value(0), QVariant(u"Завод"_s));
        EXPECT_EQ(st.int64(1), 1);
        EXPECT_EQ(st.value(2), QVariant(u"Промышленность"_s));
    }
}

TEST_P(ChangeEntries, AValuePutBackIsStoredTypedAndLogged)
{
    TDBModData& m = start();
    change(m.myDocs, u"total"_s, QVariant());
    change(m.myOrgs, u"shortname"_s, u"Завод №2"_s);
    const QList<data::ChangeEntry> all = entries();
    m.RevertChange(all[1]);
    m.RevertChange(all[0]);
    EXPECT_EQ(m.myOrgs->value(u"shortname"_s), QVariant(u"Завод"_s));
    EXPECT_EQ(m.myDocs->value(u"total"_s), QVariant(qlonglong(10)));
    const QStringList lines = described(entries());
    EXPECT_EQ(lines.mid(2), (QStringList{u"documents U total: ∅ → 10"_s,
                                         u"organisations U shortname: Завод №2 → Завод"_s}));

    // Refused while the card holds a change not stored.
    m.myOrgs->edit();
    m.myOrgs->setValue(u"director"_s, u"Другой"_s);
    EXPECT_THROW(m.RevertChange(all[0]), LimitError);
}

TEST_P(ChangeEntries, ADeletedOrganisationComesBackWithItsLists)
{
    TDBModData& m = start();
    m.DeleteOrganisation();
    ASSERT_EQ(m.myOrgs->recordCount(), 0);
    const QList<data::DeletedOrganisation> deleted = data::deletedOrganisations(m.myServer);
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted[0].orgId, 1);
    EXPECT_EQ(deleted[0].code, u"01-1"_s);
    EXPECT_EQ(deleted[0].name, u"Завод"_s);

    m.RestoreOrganisation(1);
    ASSERT_EQ(m.myOrgs->recordCount(), 1);
    EXPECT_EQ(m.myOrgs->value(u"director"_s), QVariant(u"Иванов"_s));
    EXPECT_EQ(m.myOrgs->value(u"num"_s), QVariant(qlonglong(1)));
    EXPECT_EQ(m.myDocs->recordCount(), 1);
    EXPECT_EQ(m.myDocs->value(u"total"_s), QVariant(qlonglong(10)));
    EXPECT_EQ(m.myNames->value(u"fullname"_s), QVariant(u"Фабрика"_s));
    EXPECT_EQ(m.myChecks->value(u"executive"_s), QVariant(u"Сидоров"_s));
    EXPECT_TRUE(data::deletedOrganisations(m.myServer).isEmpty());
    // Logged as inserts.
    const QStringList lines = described(entries());
    EXPECT_TRUE(lines.contains(u"organisations I director: ∅ → Иванов"_s)) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(u"documents I total: ∅ → 10"_s)) << lines.join(u'\n').toStdString();
    EXPECT_THROW(m.RestoreOrganisation(1), rt::Error);
}

class NoChangeLog : public ChangeLogTest {
protected:
    void SetUp() override
    {
        withLog = false;
        ChangeLogTest::SetUp();
    }
};

TEST_P(NoChangeLog, ChangesAreStoredAsBefore)
{
    TDBModData& m = start();
    EXPECT_FALSE(m.HasChangeLog);
    change(m.myOrgs, u"shortname"_s, u"Завод №2"_s);
    m.AddBranch(u"Транспорт"_s, 0);
    m.DeleteOrganisation();
    EXPECT_EQ(m.myOrgs->recordCount(), 0);
    EXPECT_FALSE(m.myServer.tableExists(u"change_log"_s));
}

// Logged values are shown as the card shows them; the stored text stays as it is.
TEST(ChangeLogValues, DatesAndCodesAreShownAsTheCardShowsThem)
{
    struct Case {
        const char* table;
        const char* field;
        QVariant logged;
        QString shown;
    };
    const Case cases[] = {
        {"organisations", "date_of_origin", u"1994-03-07"_s, u"07.03.1994"_s},
        {"organisations", "nextcheck", u"2027-01-15 00:00:00"_s, u"15.01.2027"_s},
        {"events", "date", u"2026-12-01"_s, u"01.12.2026"_s},
        // A text the card could not have stored as a date is shown as it is.
        {"organisations", "nextcheck", u"весной"_s, u"весной"_s},
        // Free-text dates of the lists are not reformatted.
        {"seminars", "date", u"2026-12-01"_s, u"2026-12-01"_s},
        {"losses", "date1", u"1990"_s, u"1990"_s},
        {"organisations", "ownership", u"3"_s, u"Муниципальная"_s},
        {"organisations", "storage", u"0"_s, u"Нет"_s},
        {"organisations", "heating", u"2"_s, u"Печное"_s},
        {"documents", "doctype", u"2"_s, u"л/с"_s},
        {"events", "type", u"3"_s, u"контрольная"_s},
        {"events", "result", u"1"_s, u"удовлетворительный"_s},
        // A code the list lacks, and a value that is no code, as stored.
        {"organisations", "ownership", u"99"_s, u"99"_s},
        {"organisations", "ownership", u"x"_s, u"x"_s},
        // Numbers that are no codes stay numbers.
        {"organisations", "arch_staff", u"3"_s, u"3"_s},
        {"documents", "total", u"2"_s, u"2"_s},
        // Empty stays empty.
        {"organisations", "ownership", QVariant(), QString()},
        {"organisations", "date_of_origin", QVariant(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data::displayedValue(QString::fromLatin1(c.table), QString::fromLatin1(c.field), c.logged),
                  c.shown)
            << c.table << '.' << c.field << ' ' << c.logged.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ChangeEntries, ::testing::Values(test::Engine::File, test::Engine::Server),
                         test::engineName);
INSTANTIATE_TEST_SUITE_P(Engines, NoChangeLog, ::testing::Values(test::Engine::File, test::Engine::Server),
                         test::engineName);

} // namespace
