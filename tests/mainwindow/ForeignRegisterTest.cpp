// A register made by another tool from the data model alone (no
// sqlite_sequence, numbers declared VARCHAR and so stored as numeric text,
// columns in another order, row keys of the detail tables named otherwise):
// every statement the program runs, through the main window's commands and
// the data module.
#include "MainWindowFixture.h"

#include "reports/summary/SummaryFigures.h"
#include "runtime/widgets/chart/BarSeries.h"
#include "runtime/xlsx/Workbook.h"
#include "support/ForeignRegister.h"
#include "support/OpenerSpy.h"

#include <QComboBox>
#include <QTest>

namespace {

class ForeignRegister : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        const QString path = work.file(u"talvendata.sdb"_s);
        QFile::remove(path);
        // As the other tool stored them: numbers as text. Codes 9 and 10 and
        // numbers 9 and 10 order differently as text and as numbers.
        test::createForeignRegister(
            path,
            u"INSERT INTO branches (id, parent_id, code, title) VALUES "
            u"(1, '0', '9', 'Промышленность'), (2, '0', '10', 'Культура'), "
            u"(3, '1', '9', 'Машиностроение'), (4, '1', '10', 'Энергетика');"
            u"INSERT INTO supervisors (id, name, phone, position) VALUES (5, 'Петров', '123', 'Специалист');"
            u"INSERT INTO organisations (id, shortname, code, num, subbranch, branch, kurator_id, ownership, "
            u"storage, date_movement, store_years, nextcheck) VALUES "
            u"(1, 'Завод Прогресс', '09.09-9', '9', '3', '1', '5', '3', '2', '2001', '5', '2020-01-02'), "
            u"(2, 'Электросеть', '09.09-10', '10', '3', '1', NULL, '1', '0', NULL, NULL, NULL);"
            u"INSERT INTO documents (id, org_id, doctype, total) VALUES (1, '1', '1', '25');"
            u"INSERT INTO losses (lid, org_id, reason, \"count\") VALUES (7, '1', 'Пожар', '3');"_s);
    }

    // Chooses an item of a drop-down as the user does.
    static void choose(QComboBox* combo, const QString& text)
    {
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        Q_EMIT combo->activated(i);
    }

    qlonglong scalar(const QString& sql) const
    {
        rt::Statement st(DBMod->myServer, sql);
        return st.step() ? st.int64(0) : -1;
    }

    test::OpenerSpy spy;
};

TEST_F(ForeignRegister, TheTreeCommandsWorkWithoutSqliteSequence)
{
    start();
    ASSERT_FALSE(DBMod->ConnectFailed);
    EXPECT_EQ(childLabels(root()), (QStringList{u"09. Промышленность"_s, u"10. Культура"_s}));
    expand(1);
    EXPECT_EQ(childLabels(node(1)), (QStringList{u"09.09.Машиностроение"_s, u"09.10.Энергетика"_s}));

    script.answerInput(u"Связь"_s);
    test::trigger(w().N10);
    EXPECT_TRUE(script.messages().isEmpty()) << script.messages().first().text.toStdString();
    EXPECT_EQ(childLabels(root()).last(), u"11.Связь"_s) << "the highest code is 10, not '9'";

    select(node(1));
    script.answerInput(u"Химия"_s);
    test::trigger(w().N11);
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_EQ(childLabels(node(1)).last(), u"09.11.Химия"_s);
    const quint16 chemistry = quint16(scalar(u"SELECT id FROM branches WHERE title = 'Химия'"_s));

    select(node(chemistry));
    script.answerInput(u"Нефтехимия"_s);
    test::trigger(w().N26);
    EXPECT_EQ(node(chemistry)->text(0), u"09.11. Нефтехимия"_s);
    script.answerMessage(rt::MsgButton::Yes);
    test::trigger(w().N12);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM branches WHERE id = "_s + QString::number(chemistry)), 0);
    EXPECT_EQ(DBMod->GetSubBranchIds(1), u"3, 4"_s);
}

TEST_F(ForeignRegister, FiltersSortAndNumbering)
{
    start();
    expand(1);
    select(node(3));
    EXPECT_EQ(count(), 2);
    select(node(1));
    EXPECT_EQ(count(), 2);
    select(root());
    choose(w().cbVisors, u"Петров"_s);
    EXPECT_EQ(names(), QStringList{u"Завод Прогресс"_s});
    choose(w().cbVisors, u"Все"_s);
    choose(w().cbOwnership, u"Гос. федеральная"_s);
    EXPECT_EQ(names(), QStringList{u"Электросеть"_s});
    choose(w().cbOwnership, u"любая"_s);
    choose(w().cbStorage, u"Сухое"_s);
    EXPECT_EQ(names(), QStringList{u"Завод Прогресс"_s});
    choose(w().cbStorage, u"не учитывать"_s);
    w().edSearch->setText(u"сеть"_s);
    QTest::keyClick(w().edSearch, Qt::Key_Return);
    EXPECT_EQ(names(), QStringList{u"Электросеть"_s});
    QTest::keyClick(w().edSearch, Qt::Key_Escape);
    w().edSearch->setText(u"ЗАВОД"_s);
    EXPECT_EQ(rt::asText(orgs().value(u"shortname"_s)), u"Завод Прогресс"_s);
    EXPECT_TRUE(script.messages().isEmpty());

    // Control views over years stored as text: transferred up to 2001 and
    // kept for 5 years is behind; a check date is there.
    for (const char* view : {"N9", "N36"}) {
        SCOPED_TRACE(view);
        w().findChild<QAction*>(QString::fromLatin1(view))->trigger();
        EXPECT_EQ(names(), QStringList{u"Завод Прогресс"_s});
        w().findChild<QAction*>(QString::fromLatin1(view))->trigger();
    }

    // The next number of the sub-branch follows 10, not the text maximum '9'.
    EXPECT_EQ(DBMod->NextOrgNum(3), 11);
    DBMod->NewOrganisation(1, 3, u"09.09"_s);
    EXPECT_EQ(rt::asText(orgs().value(u"code"_s)), u"09.09-11"_s);
    orgs().setValue(u"shortname"_s, u"Новая"_s);
    orgs().post();
    EXPECT_EQ(scalar(u"SELECT count(*) FROM organisations WHERE num = 11 AND code = '09.09-11'"_s), 1);
    EXPECT_EQ(scalar(u"SELECT profile FROM organisations WHERE shortname = 'Новая'"_s), 2);
}

TEST_F(ForeignRegister, DetailRowsReportsBackupAndDeletion)
{
    start();
    ASSERT_TRUE(orgs().locate(u"shortname"_s, u"Завод Прогресс"_s));
    // The details panel reads codes and the supervisor stored as text.
    EXPECT_EQ(w().dcbOwnership->currentText(), u"Муниципальная"_s);
    EXPECT_EQ(w().lcbKurator->currentText(), u"Петров"_s);
    // Opened as the card opens them.
    for (rt::Dataset* detail :
         {DBMod->myDocs, DBMod->myLosses, DBMod->myChecks, DBMod->mySeminars, DBMod->myNames})
        detail->open();
    EXPECT_EQ(DBMod->myDocs->recordCount(), 1);
    EXPECT_EQ(DBMod->myLosses->recordCount(), 1);

    // Each detail table with its own row key: insert, change, delete.
    for (rt::Dataset* detail :
         {DBMod->myDocs, DBMod->myLosses, DBMod->myChecks, DBMod->mySeminars, DBMod->myNames}) {
        SCOPED_TRACE(detail->tableName().toStdString());
        const int before = detail->recordCount();
        detail->append();
        detail->setValue(2, u"2021"_s);
        detail->post();
        detail->edit();
        detail->setValue(2, u"2022"_s);
        detail->post();
        EXPECT_EQ(detail->recordCount(), before + 1);
        detail->refresh();
        EXPECT_EQ(detail->recordCount(), before + 1);
        detail->deleteRecord();
        EXPECT_EQ(detail->recordCount(), before);
    }
    // A check with a result moves the organisation's latest check.
    DBMod->AddCheck();
    DBMod->myChecks->setValue(u"date"_s, u"2024-05-06"_s);
    DBMod->myChecks->setValue(u"result"_s, qlonglong(1));
    DBMod->PostCheck();
    DBMod->AddSeminar();
    DBMod->mySeminars->setValue(u"topic"_s, u"Тема"_s);
    DBMod->PostSeminar();
    DBMod->DeleteSeminar();
    DBMod->AddRenaming();
    DBMod->myNames->setValue(u"fullname"_s, u"Прежнее"_s);
    DBMod->PostRenaming();
    DBMod->DeleteRenaming();
    EXPECT_EQ(scalar(u"SELECT count(*) FROM seminars"_s) + scalar(u"SELECT count(*) FROM names"_s), 0);
    orgs().post();
    EXPECT_EQ(scalar(u"SELECT count(*) FROM organisations WHERE id = 1 AND nextcheck = '2024-05-06'"_s), 1);

    test::trigger(w().N22);
    test::trigger(w().N23); // there is a loss: a workbook and no message
    EXPECT_EQ(spy.opened.size(), 2);
    EXPECT_TRUE(script.messages().isEmpty());

    const QString copy = work.file(u"copy.sql"_s);
    script.answerSaveFile(copy);
    script.answerMessage(rt::MsgButton::Ok);
    test::trigger(w().miBackup);
    EXPECT_TRUE(test::readFile(copy).contains("INSERT INTO losses VALUES (7, '1', '\xcf\xee\xe6\xe0\xf0'"));

    ASSERT_TRUE(orgs().locate(u"id"_s, qlonglong(1)));
    script.answerMessage(rt::MsgButton::Yes);
    test::trigger(w().N29);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM organisations WHERE id = 1"_s), 0);
    EXPECT_EQ(script.messages().size(), 2) << "the backup's success and the question";
}

// The list by branches orders by number as numbers (9 before 10), the chart
// counts organisations by a branch stored as text, and the summary passport
// counts documents whose org_id is stored as text.
TEST_F(ForeignRegister, ReportsReadNumbersStoredAsText)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALVEN_TEMPLATES_DIR "/list.xlsx"), work.file(u"list.xlsx"_s)));
    start();
    test::trigger(w().N18);
    EXPECT_TRUE(script.messages().isEmpty());
    ASSERT_EQ(spy.opened.size(), 1);
    const rt::xlsx::Workbook book = rt::xlsx::Workbook::open(spy.opened.first());
    QStringList column;
    for (unsigned r = 5; r <= 8; ++r)
        column << book.sheet(0).cell(r, 3).text;
    EXPECT_EQ(column, (QStringList{QString(), QString(), u"Завод Прогресс"_s, u"Электросеть"_s}));

    rt::BarSeries chart;
    DBMod->FillBranchChart(chart);
    ASSERT_EQ(chart.Count(), 1);
    EXPECT_EQ(chart.point(0).value, 2);
    EXPECT_EQ(chart.point(0).label, u"Промышленность"_s);

    const std::vector<reports::SummaryFigures> sets =
        reports::computeSummarySets(DBMod->myServer, {QString()});
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].organisations, 2);
    EXPECT_EQ(sets[0].types[1].rows, 1);
    EXPECT_EQ(sets[0].types[1].total, 25);
}

} // namespace
