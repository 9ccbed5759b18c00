// The change log in the program: the note of a register without it, the
// register's log window from the "Вид" menu with its filters, a value put
// back and a deleted organisation stored again.
#include "MainWindowFixture.h"

#include "data/ChangeLog.h"
#include "ui/card/ChangeLogFrmUnit.h"
#include "ui/card/OrgFrmUnit.h"

#include "runtime/ui/StatusNote.h"

#include <QDateEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

TEST_F(MainWindowTest, ARegisterWithoutTheLogSaysSoOnceInTheStatusBar)
{
    start();
    const QString note = u"Журнал изменений не ведётся (talven-admin upgrade)"_s;
    EXPECT_EQ(w().stbNote->note(), note);
    EXPECT_EQ(w().stbNote->accessibleName(), note);
    // The note shows beside the count, which stays in view.
    QLabel* count = w().stbStatus->findChild<QLabel*>(u"stbStatusPanel0"_s);
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(count->text(), u"Организаций: 10"_s);
    EXPECT_TRUE(w().stbNote->isVisible());
    EXPECT_GE(w().stbNote->x(), count->geometry().right());
    // The empty panels give it their room while it shows, and come back after
    // its time.
    QLabel* empty = w().stbStatus->findChild<QLabel*>(u"stbStatusPanel1"_s);
    EXPECT_FALSE(empty->isVisible());
    auto* time = w().stbNote->findChild<QTimer*>();
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(time->isActive());
    EXPECT_GT(time->remainingTime(), 20000);
    time->start(0);
    QTest::qWait(20);
    EXPECT_EQ(w().stbNote->note(), QString());
    EXPECT_TRUE(empty->isVisible());
    EXPECT_TRUE(count->isVisible());
    script.answerMessage(rt::MsgButton::Ok);
    w().miChangeLog->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].text, u"Журнал изменений не ведётся (talven-admin upgrade)"_s);
    EXPECT_EQ(script.modalCount(), 0);
}

class ChangeLogWindowTest : public MainWindowTest {
protected:
    void seed(rt::Connection& db) override
    {
        seedSample(db);
        data::createChangeLog(db);
    }

    // Opens the register's log window and runs check in it.
    void inLogWindow(const std::function<void(TChangeLogFrm&)>& check)
    {
        script.answerModal([check](QDialog* d) {
            auto* frm = qobject_cast<TChangeLogFrm*>(d);
            EXPECT_NE(frm, nullptr);
            if (frm)
                check(*frm);
            return int(QDialog::Accepted);
        });
        w().miChangeLog->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(script.modalCount(), 1);
    }

    static QStringList column(const TChangeLogFrm& frm, int c)
    {
        QStringList out;
        for (int r = 0; r < frm.model()->rowCount(); ++r)
            out << frm.model()->index(r, c).data().toString();
        return out;
    }
};

TEST_F(ChangeLogWindowTest, ListsFiltersAndUndoesWhatWasChanged)
{
    start();
    EXPECT_EQ(w().stbNote->note(), QString());
    ASSERT_TRUE(orgs().locate(u"id"_s, qlonglong(1)));
    orgs().edit();
    orgs().setValue(u"shortname"_s, u"Завод Регресс"_s);
    orgs().setValue(u"notes"_s, u"первая\nвторая"_s);
    orgs().post();
    ASSERT_TRUE(orgs().locate(u"id"_s, qlonglong(2)));
    DBMod->DeleteOrganisation();
    ASSERT_EQ(count(), SampleCount - 1);

    script.answerMessage(rt::MsgButton::Yes); // put the name back
    script.answerMessage(rt::MsgButton::Yes); // store the organisation again
    inLogWindow([](TChangeLogFrm& frm) {
        EXPECT_EQ(frm.windowTitle(), u"Журнал изменений"_s);
        // Newest first: the deletion of Электросеть, then the two fields.
        const QStringList fields = column(frm, ChangeLogModel::Field);
        ASSERT_EQ(fields.size(), 9) << fields.join(u", "_s).toStdString();
        EXPECT_EQ(column(frm, ChangeLogModel::Organisation).first(), u"Электросеть"_s);
        EXPECT_EQ(fields.mid(7), (QStringList{u"Доп. информация, банк. реквизиты..."_s, u"Наименование"_s}));
        EXPECT_EQ(frm.model()->index(7, ChangeLogModel::New).data().toString(), u"первая ↵ вторая"_s);

        // One field.
        const int at = frm.cbField->findData(u"organisations.shortname"_s);
        ASSERT_GE(at, 0);
        frm.cbField->setCurrentIndex(at);
        frm.Reload();
        EXPECT_EQ(column(frm, ChangeLogModel::Organisation),
                  (QStringList{u"Электросеть"_s, u"Завод Регресс"_s}));
        // A day with no entries.
        frm.dtFrom->setDate(QDate::currentDate().addDays(1));
        EXPECT_EQ(frm.model()->rowCount(), 0);
        frm.dtFrom->setDate(QDate::currentDate());
        ASSERT_EQ(frm.model()->rowCount(), 2);

        // The renaming put back.
        frm.grEntries->selectRow(1);
        EXPECT_TRUE(frm.btnRevert->isEnabled());
        EXPECT_FALSE(frm.btnRestore->isEnabled());
        frm.btnRevertClick();
        EXPECT_EQ(frm.model()->rowCount(), 3);
        EXPECT_EQ(frm.model()->index(0, ChangeLogModel::New).data().toString(), u"Завод Прогресс"_s);

        // The deleted organisation.
        frm.grEntries->selectRow(1);
        ASSERT_EQ(frm.model()->index(1, ChangeLogModel::Organisation).data().toString(), u"Электросеть"_s);
        EXPECT_FALSE(frm.btnRevert->isEnabled());
        EXPECT_TRUE(frm.btnRestore->isEnabled());
        frm.btnRestoreClick();
    });
    ASSERT_EQ(script.messages().size(), 2);
    EXPECT_EQ(script.messages()[0].text, u"Вернуть полю «Наименование» значение «Завод Прогресс»?"_s);
    EXPECT_EQ(script.messages()[1].text,
              u"Восстановить организацию «01.10-1 Электросеть» со всеми её списками?"_s);
    EXPECT_EQ(count(), SampleCount);
    EXPECT_EQ(status(), u"Организаций: 10"_s);
    ASSERT_TRUE(orgs().locate(u"id"_s, qlonglong(1)));
    EXPECT_EQ(orgs().value(u"shortname"_s), QVariant(u"Завод Прогресс"_s));
}

TEST_F(ChangeLogWindowTest, DatesAndCodesShowAsInTheCardAndComeBackAsStored)
{
    start();
    ASSERT_TRUE(orgs().locate(u"id"_s, qlonglong(1)));
    orgs().edit();
    orgs().setValue(u"date_of_origin"_s, u"1994-03-07"_s);
    orgs().post();
    orgs().edit();
    orgs().setValue(u"date_of_origin"_s, u"1995-04-01"_s);
    orgs().setValue(u"ownership"_s, qlonglong(1));
    orgs().post();

    script.answerMessage(rt::MsgButton::Yes); // put the date back
    inLogWindow([](TChangeLogFrm& frm) {
        // Newest first: the second post (its two fields), then the first.
        ASSERT_EQ(frm.model()->rowCount(), 3);
        const auto shown = [&frm](int row) {
            return frm.model()->index(row, ChangeLogModel::Field).data().toString() + u": "_s +
                   frm.model()->index(row, ChangeLogModel::Old).data().toString() + u" → "_s +
                   frm.model()->index(row, ChangeLogModel::New).data().toString();
        };
        const QStringList rows{shown(0), shown(1), shown(2)};
        EXPECT_TRUE(rows.contains(u"Форма собств-ти: Муниципальная → Гос. федеральная"_s))
            << rows.join(u"; "_s).toStdString();
        EXPECT_TRUE(rows.contains(u"Дата образования: 07.03.1994 → 01.04.1995"_s))
            << rows.join(u"; "_s).toStdString();
        EXPECT_EQ(shown(2), u"Дата образования:  → 07.03.1994"_s);
        const int at = int(rows.indexOf(u"Дата образования: 07.03.1994 → 01.04.1995"_s));
        ASSERT_GE(at, 0);
        frm.grEntries->selectRow(at);
        frm.btnRevertClick();
    });
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].text, u"Вернуть полю «Дата образования» значение «07.03.1994»?"_s);
    rt::Connection db;
    reg->open(db);
    rt::Statement st(db, u"SELECT date_of_origin, ownership FROM organisations WHERE id = 1"_s);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.value(0).toString().left(10), u"1994-03-07"_s);
    EXPECT_EQ(st.value(1).toLongLong(), 1);
}

TEST_F(ChangeLogWindowTest, TheCardsLogHoldsItsOrganisationAlone)
{
    start();
    for (qlonglong id : {1, 2}) {
        ASSERT_TRUE(orgs().locate(u"id"_s, id));
        orgs().edit();
        orgs().setValue(u"director"_s, u"Новиков"_s);
        orgs().post();
    }
    ASSERT_TRUE(orgs().locate(u"id"_s, qlonglong(1)));
    script.answerModal([](QDialog* d) {
        auto* frm = qobject_cast<TChangeLogFrm*>(d);
        EXPECT_NE(frm, nullptr);
        if (!frm)
            return int(QDialog::Rejected);
        EXPECT_EQ(frm->windowTitle(), u"Журнал изменений: «01.01-1 Завод Прогресс»"_s);
        EXPECT_EQ(frm->model()->rowCount(), 1);
        EXPECT_EQ(frm->model()->entry(0).orgId.toLongLong(), 1);
        EXPECT_EQ(frm->btnRestore, nullptr);
        EXPECT_TRUE(frm->grEntries->isColumnHidden(ChangeLogModel::Organisation));
        return int(QDialog::Accepted);
    });
    OrgFrm->btnLogClick();
    EXPECT_EQ(script.modalCount(), 1);
}

} // namespace
