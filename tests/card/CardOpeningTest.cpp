// Each opening of the reused card starts afresh: the focus on the first field,
// no year filled in by a focus the program moved, and a new organisation
// stored during the opening removed on "Отменить" only when the user says so.
#include "CardFixture.h"

#include <QApplication>
#include <QTest>

namespace {

TEST_P(CardTest, AnEmptyYearEditIsFilledInOnlyWhenTheUserMovesIntoIt)
{
    const struct {
        Qt::FocusReason reason;
        bool fills;
    } cases[] = {
        {Qt::TabFocusReason, true},    {Qt::BacktabFocusReason, true},
        {Qt::MouseFocusReason, true},  {Qt::ShortcutFocusReason, true},
        {Qt::OtherFocusReason, false}, {Qt::ActiveWindowFocusReason, false},
        {Qt::PopupFocusReason, false}, {Qt::MenuBarFocusReason, false},
    };
    openOrg(1, [&](TOrgFrm& c) {
        QApplication::setActiveWindow(&c);
        pickTab(c, TOrgFrm::PageArchive);
        for (const auto& k : cases) {
            c.edStaff->setFocus(Qt::TabFocusReason);
            c.edTrans->setFocus(k.reason);
            ASSERT_TRUE(c.edTrans->hasFocus());
            EXPECT_EQ(c.edTrans->isEmpty(), !k.fills) << k.reason;
            EXPECT_EQ(rt::asInt(orgs().value(u"date_movement"_s)), k.fills ? CurrentYear : 0) << k.reason;
            orgs().cancel();
        }

        // The card activated again while the focus is in an empty year edit.
        c.edTransLS->setFocus(Qt::MouseFocusReason);
        c.edTransLS->clear();
        QApplication::setActiveWindow(&w());
        QApplication::setActiveWindow(&c);
        ASSERT_TRUE(c.edTransLS->hasFocus());
        EXPECT_TRUE(c.edTransLS->isEmpty());

        // The Tab key into the next empty one.
        QTest::keyClick(c.edTransLS, Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(c.edTrans->hasFocus());
        EXPECT_EQ(c.edTrans->value(), QVariant(qlonglong(CurrentYear)));
        c.btnCancel->click();
    });
}

// The card left in an empty year edit of "Архив организации" must not put a
// year into the next organisation it shows, existing or new.
TEST_P(CardTest, EachOpeningStartsOnTheFirstFieldAndFillsNoYearByItself)
{
    openOrg(1, [&](TOrgFrm& c) {
        QApplication::setActiveWindow(&c);
        pickTab(c, TOrgFrm::PageArchive);
        c.edTrans->setFocus(Qt::MouseFocusReason);
        c.edTrans->clear();
        ASSERT_TRUE(c.edTrans->hasFocus());
        c.btnOk->click();
    });
    ASSERT_EQ(storedInt(u"SELECT count(*) FROM organisations WHERE date_movement IS NOT NULL"_s), 0);

    for (const bool isNew : {false, true}) {
        const auto body = [&](TOrgFrm& c) {
            EXPECT_EQ(c.PageControl1->currentIndex(), TOrgFrm::PageCommon);
            EXPECT_EQ(c.focusWidget(), c.edCode) << isNew;
            QApplication::setActiveWindow(&c);
            EXPECT_TRUE(c.edCode->hasFocus()) << isNew;
            if (isNew)
                fillRequired(c, u"Без года"_s);
            // Turning to the tab puts the focus on its first field, not back
            // into the year edit.
            pickTab(c, TOrgFrm::PageArchive);
            EXPECT_EQ(c.focusWidget(), c.edRespArch) << isNew;
            EXPECT_TRUE(c.edTrans->isEmpty()) << isNew;
            c.btnOk->click();
            EXPECT_FALSE(c.isVisible());
        };
        isNew ? openNew(body) : openOrg(1, body);
    }
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM organisations WHERE shortname = 'Без года'"_s), 1);
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM organisations WHERE date_movement IS NOT NULL"_s), 0);
}

// The first tab stored the new organisation so that rows could be added on
// the others; "Отменить" asks whether it goes, with those rows.
TEST_P(CardTest, CancellingANewOrganisationStoredOnTheWayAsksWhetherToRemoveIt)
{
    const struct {
        rt::MsgButton answer;
        bool kept;
        QString name;
    } cases[] = {{rt::MsgButton::No, true, u"Оставленная"_s}, {rt::MsgButton::Yes, false, u"Временная"_s}};
    const QStringList details{u"documents"_s, u"losses"_s, u"events"_s, u"seminars"_s, u"names"_s};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.kept ? "kept" : "removed");
        expand(1);
        select(node(2)); // "Машиностроение": Завод and Фабрика, numbers 1 and 2
        ASSERT_TRUE(orgs().locate(u"id"_s, 1));
        const int before = count();
        const quint16 number = DBMod->NextOrgNum(2);
        qlonglong id = 0;
        const qsizetype asked = script.messages().size();
        script.answerMessage(k.answer);
        openNew([&](TOrgFrm& c) {
            fillRequired(c, k.name);
            pickTab(c, TOrgFrm::PageDocs);
            ASSERT_EQ(orgs().state(), rt::DatasetState::Browse);
            id = rt::asInt(orgs().value(u"id"_s));
            for (rt::Dataset* ds : {DBMod->myDocs, DBMod->myLosses}) {
                ds->append();
                ds->setValue(ds == DBMod->myDocs ? u"doctype"_s : u"count"_s, 1);
                ds->post();
            }
            pickTab(c, TOrgFrm::PageEvents);
            DBMod->AddCheck();
            DBMod->myChecks->setValue(u"type"_s, 1);
            DBMod->PostCheck();
            DBMod->AddSeminar();
            DBMod->mySeminars->setValue(u"topic"_s, u"Экспертиза"_s);
            DBMod->PostSeminar();
            pickTab(c, TOrgFrm::PageHistory);
            DBMod->AddRenaming();
            DBMod->myNames->setValue(u"fullname"_s, u"Прежнее имя"_s);
            DBMod->PostRenaming();
            // A renaming left pending and a name typed, not stored.
            DBMod->AddRenaming();
            DBMod->myNames->setValue(u"fullname"_s, u"Несохранённое"_s);
            c.edShortname->setValue(k.name + u" фирма"_s);
            c.btnCancel->click();
            EXPECT_FALSE(c.isVisible());
        });
        ASSERT_GT(id, 0);
        ASSERT_EQ(script.messages().size(), asked + 1);
        const rt::ShownMessage m = script.messages().last();
        EXPECT_EQ(m.caption, u"Удаление"_s);
        EXPECT_EQ(m.text, u"Удалить новую организацию «%1 фирма» и её записи?"_s.arg(k.name));
        EXPECT_EQ(m.icon, rt::MsgIcon::Warning);
        EXPECT_EQ(m.buttons, rt::MsgButton::Yes | rt::MsgButton::No);

        EXPECT_EQ(stored(u"SELECT shortname FROM organisations WHERE id = %1"_s.arg(id)),
                  k.kept ? QVariant(k.name) : QVariant());
        for (const QString& table : details)
            EXPECT_EQ(storedInt(u"SELECT count(*) FROM %1 WHERE org_id = %2"_s.arg(table).arg(id)),
                      k.kept ? 1 : 0)
                << table.toStdString();
        EXPECT_EQ(count(), before + (k.kept ? 1 : 0));
        EXPECT_EQ(names().contains(k.name), k.kept);
        EXPECT_EQ(status(), u"Организаций: %1"_s.arg(count()));
        if (k.kept) {
            EXPECT_EQ(DBMod->NextOrgNum(2), number + 1);
        } else {
            // Back on the organisation chosen before, and the number free again.
            EXPECT_EQ(rt::asInt(orgs().value(u"id"_s)), 1);
            EXPECT_EQ(w().MainGrid->currentIndex().row(), orgs().currentRow());
            EXPECT_EQ(DBMod->NextOrgNum(2), number);
        }
    }
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM organisations"_s), 4);
}

// No question where nothing new was stored: a new row still unstored goes
// with the cancel, and an existing organisation is never removed by it.
TEST_P(CardTest, CancelAsksNothingWhenNoNewOrganisationWasStored)
{
    openNew([&](TOrgFrm& c) {
        fillRequired(c, u"Не сохранённая"_s);
        c.btnCancel->click();
        EXPECT_FALSE(c.isVisible());
    });
    openOrg(2, [&](TOrgFrm& c) {
        pickTab(c, TOrgFrm::PageHistory);
        c.btnCancel->click();
        EXPECT_FALSE(c.isVisible());
    });
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM organisations"_s), 3);
}

} // namespace
