// The card window: what it shows, its opening from the main window, the
// required values, save, cancel, closing, the tab guard and the tab lifecycle.
#include "CardFixture.h"

#include "runtime/widgets/controls/DBEdit.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <functional>

namespace {

TEST_P(CardTest, OpensOnTheCurrentRowWithTheCallersCaptionAndItsTabs)
{
    const int result = openOrg(1, [&](TOrgFrm& c) {
        EXPECT_EQ(c.windowTitle(), u"Завод"_s);
        EXPECT_TRUE(c.isModal());
        EXPECT_EQ(c.size(), QSize(508, 462));
        const QStringList captions{u"Общая информация"_s, u"Архив организации"_s, u"Документы"_s,
                                   u"Мероприятия"_s, u"История организации"_s};
        const int contexts[] = {1090, 1100, 1110, 1120, 1130};
        const QWidget* pages[] = {c.TabSheet1, c.TabSheet3, c.TabSheet2, c.TabSheet4, c.TabSheet5};
        ASSERT_EQ(c.PageControl1->count(), 5);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(c.PageControl1->tabText(i), captions[i]);
            EXPECT_EQ(c.PageControl1->widget(i), pages[i]);
            EXPECT_EQ(rt::helpContextOf(pages[i]), contexts[i]);
        }
        EXPECT_EQ(c.PageControl1->currentIndex(), 0);
        EXPECT_EQ(c.edShortname->text(), u"Завод"_s);
        EXPECT_EQ(c.edCode->text(), u"01.01-1"_s);
        EXPECT_TRUE(c.edCode->isReadOnly());
        EXPECT_EQ(c.cbOwnership->currentText(), u"Муниципальная"_s);
        EXPECT_EQ(c.lcbKurator->currentText(), u"Петров"_s);
        c.btnCancel->click();
    });
    EXPECT_EQ(result, TOrgFrm::ResultCancel);
    EXPECT_TRUE(script.messages().isEmpty());
}

// Every control carries the label a user reads beside it, so assistive
// technology finds it by that name.
TEST_P(CardTest, ControlsCarryTheirLabelsAsAccessibleNames)
{
    openOrg(1, [&](TOrgFrm& c) {
        const struct {
            QWidget* control;
            const char* name;
        } cases[] = {
            {c.edCode, "Код"},
            {c.edShortname, "Наименование"},
            {c.dtOrigin, "Дата образования"},
            {c.edAddress, "Адрес"},
            {c.cbOwnership, "Форма собств-ти"},
            {c.cbProfile, "Профиль комплектования"},
            {c.cbFormR, "Форма приема"},
            {c.edDirector, "Руководитель"},
            {c.edNotes, "Доп. информация, банк. реквизиты..."},
            {c.edArchAddress, "Адрес архива"},
            {c.edWorkload, "Загруженность"},
            {c.DBNumberEditEh4, "Инстр. по делопр-ву"},
            {c.edStoreDue, "Срок вед. хранения"},
            {c.cbStellage, "Стеллажи"},
            {c.chbRegime, "Температурно-влажностный режим"},
            {c.edHistRefer, "Историческая справка"},
            {c.lcbKurator, "Куратор"},
        };
        for (const auto& k : cases)
            EXPECT_EQ(k.control->accessibleName(), QString::fromUtf8(k.name)) << k.name;
        EXPECT_EQ(c.edTransLS->accessibleName(), u"Документы переданы по: Л.С."_s);
        EXPECT_EQ(c.DocTypeBoxes[3]->text(), u"фоно"_s);
        EXPECT_EQ(c.DocTypeBoxes[4]->text(), u"фото"_s);
        c.btnCancel->click();
    });
}

namespace {

// Whether w is a part of a control: of a drop-down, a spin box or a list
// (its headers, its editors), which the control speaks for.
bool partOfControl(const QWidget* w, const QWidget* area)
{
    for (const QWidget* p = w->parentWidget(); p && p != area; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

// The controls a user acts on in an area of its window, as assistive
// technology finds them.
QList<QWidget*> actedOn(const QWidget* area)
{
    QList<QWidget*> controls;
    for (QWidget* w : area->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
                             qobject_cast<QAbstractItemView*>(w);
        if (control && w->window() == area->window() && !partOfControl(w, area))
            controls << w;
    }
    return controls;
}

QString busName(QWidget* w)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name) : QString();
}

} // namespace

// What a screen reader reads: each control of a tab page (and of the row
// below the tabs, on the screen with every page) has a name, none the same
// as another's there, and a drop-down goes by its label, its item being its
// value.
TEST_P(CardTest, OnTheAccessibilityBusEachControlHasANameOfItsOwn)
{
    openOrg(1, [&](TOrgFrm& c) {
        QList<QWidget*> outside = actedOn(&c);
        for (QWidget* page : {c.TabSheet1, c.TabSheet3, c.TabSheet2, c.TabSheet4, c.TabSheet5})
            for (QWidget* w : actedOn(page))
                outside.removeOne(w);
        for (QWidget* page : {c.TabSheet1, c.TabSheet3, c.TabSheet2, c.TabSheet4, c.TabSheet5}) {
            SCOPED_TRACE(page->objectName().toStdString());
            QHash<QString, QWidget*> named;
            for (QWidget* w : actedOn(page) + outside) {
                const QString name = busName(w);
                EXPECT_FALSE(name.isEmpty()) << w->metaObject()->className() << " in "
                                             << w->parentWidget()->objectName().toStdString();
                if (QWidget* other = named.value(name); other && !name.isEmpty())
                    ADD_FAILURE() << name.toStdString() << ": " << w->objectName().toStdString() << " and "
                                  << other->objectName().toStdString();
                named.insert(name, w);
            }
        }
        QAccessibleInterface* ownership = QAccessible::queryAccessibleInterface(c.cbOwnership);
        ASSERT_NE(ownership, nullptr);
        EXPECT_FALSE(c.cbOwnership->currentText().isEmpty());
        EXPECT_EQ(ownership->text(QAccessible::Name), u"Форма собств-ти"_s);
        EXPECT_EQ(ownership->text(QAccessible::Value), c.cbOwnership->currentText());
        EXPECT_EQ(busName(c.edDesc), u"Документы описаны по: Упр."_s);
        EXPECT_EQ(busName(c.edTrans), u"Документы переданы по: Упр."_s);
        c.btnCancel->click();
    });
}

// A double click on the list opens the card on the row clicked, on its first
// tab even when it was last closed on another.
TEST_P(CardTest, ADoubleClickOpensTheCardOnTheFirstTab)
{
    openOrg(1, [&](TOrgFrm& c) {
        pickTab(c, TOrgFrm::PageEvents);
        c.btnCancel->click();
    });
    const QModelIndex second = w().MainGrid->model()->index(1, 1);
    w().MainGrid->setCurrentIndex(second);
    onCard([&](TOrgFrm& c) {
        EXPECT_EQ(c.windowTitle(), u"Фабрика"_s);
        EXPECT_EQ(c.PageControl1->currentIndex(), TOrgFrm::PageCommon);
        EXPECT_FALSE(DBMod->myChecks->isOpen());
        EXPECT_EQ(c.edShortname->text(), u"Фабрика"_s);
        c.btnCancel->click();
    });
    Q_EMIT w().MainGrid->doubleClicked(second);
    test::runQueuedCommands();
    EXPECT_EQ(script.modalCount(), 2);
}

TEST_P(CardTest, AnEmptyListOpensNoCard)
{
    select(root());
    orgs().setFilter(u"id = 0"_s);
    ASSERT_TRUE(orgs().isEmpty());
    test::trigger(w().N20);
    EXPECT_EQ(script.modalCount(), 0);
}

// The required values, checked in their order; each missing one stops the
// save with its own message and the focus on its control, and nothing is stored.
TEST_P(CardTest, RequiredValuesStopTheSaveInTheirOrder)
{
    const struct {
        const char* label;
        std::function<void(TOrgFrm&)> clear;
        QString message;
        std::function<QWidget*(TOrgFrm&)> focus;
    } cases[] = {
        {"name", [](TOrgFrm& c) { c.edShortname->setValue({}); },
         u"Пожалуйста укажите название организации"_s, [](TOrgFrm& c) -> QWidget* { return c.edShortname; }},
        {"ownership and profile", [](TOrgFrm& c) { c.cbOwnership->setCode({}), c.cbProfile->setCode({}); },
         u"Вы не указали форму собственности"_s, [](TOrgFrm& c) -> QWidget* { return c.cbOwnership; }},
        {"profile", [](TOrgFrm& c) { c.cbProfile->setCode({}); },
         u"Пожалуйста, укажите профиль комплектования"_s, [](TOrgFrm& c) -> QWidget* { return c.cbProfile; }},
        {"form of receipt", [](TOrgFrm& c) { c.cbFormR->setCode({}); }, u"Вы не указали форму приёма"_s,
         [](TOrgFrm& c) -> QWidget* { return c.cbFormR; }},
    };
    for (const auto& k : cases) {
        const int before = script.messages().size();
        script.answerMessage(rt::MsgButton::Ok);
        openOrg(3, [&](TOrgFrm& c) {
            k.clear(c);
            c.edDirector->setValue(u"Иванов"_s);
            // From another tab: the card brings the first tab to the front.
            pickTab(c, TOrgFrm::PageHistory);
            c.btnOkClick();
            EXPECT_TRUE(c.isVisible()) << k.label;
            EXPECT_EQ(c.PageControl1->currentIndex(), TOrgFrm::PageCommon) << k.label;
            EXPECT_EQ(c.focusWidget(), k.focus(c)) << k.label;
            EXPECT_EQ(orgs().state(), rt::DatasetState::Edit) << k.label;
            EXPECT_TRUE(DBMod->myNames->isOpen()) << "the tab's datasets stay as they were";
            c.btnCancel->click();
        });
        ASSERT_EQ(script.messages().size(), before + 1) << k.label;
        const rt::ShownMessage& m = script.messages().last();
        EXPECT_EQ(m.text, k.message);
        EXPECT_EQ(m.caption, u"Внимание!"_s);
        EXPECT_EQ(m.icon, rt::MsgIcon::Warning);
        EXPECT_EQ(m.buttons, rt::MsgButtons(rt::MsgButton::Ok));
        EXPECT_EQ(stored(u"SELECT director FROM organisations WHERE id = 3"_s), QVariant()) << k.label;
    }
    // A name of blanks is a name.
    openOrg(3, [&](TOrgFrm& c) {
        c.edShortname->setValue(u"  "_s);
        c.btnOk->click();
        EXPECT_FALSE(c.isVisible());
    });
    EXPECT_EQ(stored(u"SELECT shortname FROM organisations WHERE id = 3"_s).toString(), u"  "_s);
}

TEST_P(CardTest, SavePostsTheOrganisationAndThePendingDetailRowsAndClosesWithOk)
{
    const int result = openOrg(1, [&](TOrgFrm& c) {
        c.edDirector->setValue(u"Кузнецов"_s);
        pickTab(c, TOrgFrm::PageHistory);
        DBMod->myNames->append();
        DBMod->myNames->setValue(u"fullname"_s, u"Артель"_s);
        c.edHistRefer->setValue(u"Основан в 1950 г."_s);
        c.btnOk->click();
        EXPECT_FALSE(c.isVisible());
    });
    EXPECT_EQ(result, TOrgFrm::ResultOk);
    EXPECT_EQ(stored(u"SELECT director || '/' || hist_refer FROM organisations WHERE id = 1"_s).toString(),
              u"Кузнецов/Основан в 1950 г."_s);
    EXPECT_EQ(storedInt(u"SELECT org_id FROM names WHERE fullname = 'Артель'"_s), 1);
    EXPECT_EQ(orgs().state(), rt::DatasetState::Browse);
    // The list and the details panel show what was stored.
    EXPECT_EQ(w().edDirector->text(), u"Кузнецов"_s);
}

TEST_P(CardTest, CancelDropsWhatIsPendingAndKeepsWhatWasPostedBefore)
{
    const int result = openOrg(1, [&](TOrgFrm& c) {
        c.edShortname->setValue(u"Другое имя"_s);
        pickTab(c, TOrgFrm::PageEvents);
        // A check saved with the list's own button, then one left pending.
        DBMod->myChecks->append();
        DBMod->myChecks->setValue(u"type"_s, 2);
        DBMod->myChecks->post();
        DBMod->myChecks->append();
        DBMod->myChecks->setValue(u"type"_s, 3);
        QTest::keyClick(&c, Qt::Key_Escape);
        EXPECT_FALSE(c.isVisible());
    });
    EXPECT_EQ(result, TOrgFrm::ResultCancel);
    EXPECT_EQ(stored(u"SELECT shortname FROM organisations WHERE id = 1"_s).toString(), u"Завод"_s);
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM events WHERE org_id = 1 AND type = 2"_s), 1);
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM events WHERE type = 3"_s), 0);
    EXPECT_EQ(w().MainGrid->model()->data(w().MainGrid->model()->index(0, 1)).toString(), u"Завод"_s);
}

TEST_P(CardTest, TheCloseBoxStoresAValidRowButReportsCancel)
{
    int result = openOrg(2, [&](TOrgFrm& c) {
        c.edVicedir->setValue(u"Орлова"_s);
        c.close();
        EXPECT_FALSE(c.isVisible());
    });
    EXPECT_EQ(result, TOrgFrm::ResultCancel);
    EXPECT_EQ(stored(u"SELECT vicedirector FROM organisations WHERE id = 2"_s).toString(), u"Орлова"_s);

    // An invalid change keeps the card open.
    script.answerMessage(rt::MsgButton::Ok);
    openOrg(2, [&](TOrgFrm& c) {
        c.cbFormR->setCode({});
        c.close();
        EXPECT_TRUE(c.isVisible());
        c.btnCancel->click();
        EXPECT_FALSE(c.isVisible());
    });
    EXPECT_EQ(script.messages().last().text, u"Вы не указали форму приёма"_s);
    EXPECT_EQ(storedInt(u"SELECT form_recieve FROM organisations WHERE id = 2"_s), 2);
}

// A date of no real day is refused however the card is closed, with one
// message, and nothing of it is stored; "Отменить" then closes.
TEST_P(CardTest, AnImpossibleDateKeepsTheCardOpenWhicheverWayItCloses)
{
    const QVariant before = stored(u"SELECT date_of_origin FROM organisations WHERE id = 2"_s);
    const struct {
        const char* name;
        std::function<void(TOrgFrm&)> close;
    } cases[] = {
        {"the title bar's close box", [](TOrgFrm& c) { c.close(); }},
        {"Сохранить", [](TOrgFrm& c) { QTest::mouseClick(c.btnOk, Qt::LeftButton); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        script.answerMessage(rt::MsgButton::Ok);
        const qsizetype shown = script.messages().size();
        openOrg(2, [&](TOrgFrm& c) {
            c.dtOrigin->setFocus();
            c.dtOrigin->selectAll();
            QTest::keyClicks(c.dtOrigin, u"31022020"_s);
            k.close(c);
            QCoreApplication::processEvents();
            EXPECT_TRUE(c.isVisible());
            EXPECT_EQ(c.PageControl1->currentIndex(), int(TOrgFrm::PageCommon));
            c.btnCancel->click();
            EXPECT_FALSE(c.isVisible());
        });
        ASSERT_EQ(script.messages().size(), shown + 1);
        EXPECT_EQ(script.messages().last().text, u"Неверная дата: 31.02.2020"_s);
    }
    EXPECT_EQ(stored(u"SELECT date_of_origin FROM organisations WHERE id = 2"_s), before);
}

// A refused post keeps the card open with the row pending.
TEST_P(CardTest, ARefusedSaveKeepsTheCardOpen)
{
    test::refuseRows(DBMod->myServer, u"no_x"_s, u"UPDATE"_s, u"organisations"_s, u"NEW.director = 'X'"_s,
                     u"отказано"_s);
    script.answerMessage(rt::MsgButton::Ok);
    openOrg(1, [&](TOrgFrm& c) {
        c.edDirector->setValue(u"X"_s);
        c.btnOk->click();
        EXPECT_TRUE(c.isVisible());
        EXPECT_EQ(orgs().state(), rt::DatasetState::Edit);
        c.btnCancel->click();
    });
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].text.contains(u"отказано"_s));
}

TEST_P(CardTest, TheTabGuardChecksOnlyTheFirstTabOfANewOrganisation)
{
    // A new card with an empty name: the first tab stays in front.
    script.answerMessage(rt::MsgButton::Ok);
    openNew([&](TOrgFrm& c) {
        EXPECT_EQ(c.windowTitle(), u"Новая организация..."_s);
        pickTab(c, TOrgFrm::PageArchive);
        EXPECT_EQ(c.PageControl1->currentIndex(), TOrgFrm::PageCommon);
        EXPECT_EQ(c.ShownTab(), TOrgFrm::PageCommon);
        EXPECT_EQ(c.focusWidget(), c.edShortname);
        EXPECT_EQ(orgs().state(), rt::DatasetState::Insert);
        c.btnCancel->click();
    });
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].text, u"Пожалуйста укажите название организации"_s);

    // An existing organisation whose name was emptied: tabs switch freely.
    openOrg(1, [&](TOrgFrm& c) {
        c.edShortname->setValue({});
        for (int tab : {1, 2, 3, 4, 0, 2}) {
            pickTab(c, tab);
            EXPECT_EQ(c.PageControl1->currentIndex(), tab);
        }
        c.btnCancel->click();
    });
    EXPECT_EQ(script.messages().size(), 1);
}

// What each tab opens when it comes to the front and posts and closes when it
// is left.
TEST_P(CardTest, EachTabOpensItsDetailsAndPostsAndClosesThemWhenLeft)
{
    const struct {
        int tab;
        QList<rt::Dataset*> details;
    } cases[] = {
        {TOrgFrm::PageDocs, {DBMod->myDocs, DBMod->myLosses}},
        {TOrgFrm::PageEvents, {DBMod->myChecks, DBMod->mySeminars}},
        {TOrgFrm::PageHistory, {DBMod->myNames}},
    };
    openOrg(1, [&](TOrgFrm& c) {
        for (const auto& k : cases) {
            pickTab(c, k.tab);
            for (rt::Dataset* ds : k.details)
                EXPECT_TRUE(ds->isOpen()) << k.tab;
            // A pending row of the last dataset is posted when the tab is left.
            rt::Dataset* last = k.details.last();
            last->append();
            last->setValue(last->columnIndex(u"org_id"_s) + 1, u"1999"_s);
            pickTab(c, TOrgFrm::PageArchive);
            for (rt::Dataset* ds : k.details)
                EXPECT_FALSE(ds->isOpen()) << k.tab;
        }
        c.btnCancel->click();
    });
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM losses WHERE org_id = 1"_s), 1);
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM seminars WHERE org_id = 1"_s), 1);
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM names WHERE org_id = 1"_s), 2);

    // Closed on a tab, the card leaves its datasets open; the next opening
    // turns to its starting tab and posts and closes them.
    openOrg(1, [&](TOrgFrm& c) {
        pickTab(c, TOrgFrm::PageHistory);
        DBMod->myNames->append();
        DBMod->myNames->setValue(u"fullname"_s, u"Третье имя"_s);
        c.close();
    });
    EXPECT_TRUE(DBMod->myNames->isOpen());
    openOrg(1, [&](TOrgFrm& c) {
        EXPECT_EQ(c.PageControl1->currentIndex(), TOrgFrm::PageCommon);
        EXPECT_FALSE(DBMod->myNames->isOpen());
        c.btnCancel->click();
    });
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM names WHERE fullname = 'Третье имя'"_s), 1);
}

// The schedule-check command names the starting tab: the card opens on
// "Мероприятия" with the pending check in its list.
TEST_P(CardTest, AStartingTabOpensItsDatasets)
{
    for (const bool save : {true, false}) {
        ASSERT_TRUE(orgs().locate(u"id"_s, 3));
        DBMod->myChecks->open();
        DBMod->myChecks->append();
        DBMod->myChecks->setValue(u"type"_s, save ? 1 : 2);
        script.answerModal([&](QDialog* d) {
            d->show();
            EXPECT_EQ(card().PageControl1->currentIndex(), TOrgFrm::PageEvents);
            EXPECT_EQ(DBMod->myChecks->state(), rt::DatasetState::Insert);
            EXPECT_TRUE(DBMod->mySeminars->isOpen());
            save ? card().btnOk->click() : card().btnCancel->click();
            return d->result();
        });
        card().ShowCard(u"ТЭЦ"_s, TOrgFrm::PageEvents);
        EXPECT_EQ(storedInt(u"SELECT count(*) FROM events WHERE org_id = 3"_s), 1);
    }
    EXPECT_EQ(storedInt(u"SELECT type FROM events WHERE org_id = 3"_s), 1);
}

TEST_P(CardTest, LeavingTheFirstTabPostsANewRowWithADocumentKind)
{
    const int before = count();
    // Required values and the default kinds: posted on leaving the first tab;
    // "Отменить" then asks, and "Нет" keeps it.
    script.answerMessage(rt::MsgButton::No);
    openNew([&](TOrgFrm& c) {
        EXPECT_EQ(c.edShortname->text(), QString());
        EXPECT_EQ(c.edDirector->text(), QString());
        EXPECT_FALSE(c.cbOwnership->isSelected());
        EXPECT_EQ(c.cbProfile->code(), QVariant(qlonglong(2)));
        EXPECT_TRUE(c.DocTypeBoxes[0]->isChecked());
        EXPECT_TRUE(c.DocTypeBoxes[1]->isChecked());
        fillRequired(c, u"Первый"_s);
        pickTab(c, TOrgFrm::PageArchive);
        EXPECT_EQ(orgs().state(), rt::DatasetState::Browse);
        c.btnCancel->click();
    });
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM organisations WHERE shortname = 'Первый'"_s), 1);
    EXPECT_EQ(count(), before + 1);
    EXPECT_EQ(status(), u"Организаций: %1"_s.arg(before + 1)); // the count follows a "cancelled" card

    // Every kind cleared: leaving the first tab stores nothing.
    openNew([&](TOrgFrm& c) {
        fillRequired(c, u"Второй"_s);
        for (rt::DBCheckBox* box : c.DocTypeBoxes)
            box->setChecked(false);
        pickTab(c, TOrgFrm::PageArchive);
        EXPECT_EQ(orgs().state(), rt::DatasetState::Insert);
        c.btnCancel->click();
    });
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM organisations WHERE shortname = 'Второй'"_s), 0);
    EXPECT_EQ(count(), before + 1);
}

TEST_P(CardTest, NewOrganisationSavedWithOkRaisesTheCount)
{
    const int before = count();
    // Chosen in the list first: the card still opens on the new row.
    w().MainGrid->setCurrentIndex(w().MainGrid->model()->index(1, 1));
    w().MainGrid->setFocus();
    const int result = openNew([&](TOrgFrm& c) {
        EXPECT_EQ(orgs().state(), rt::DatasetState::Insert);
        EXPECT_EQ(c.edShortname->text(), QString());
        fillRequired(c);
        c.btnOk->click();
    });
    EXPECT_EQ(result, TOrgFrm::ResultOk);
    EXPECT_EQ(status(), u"Организаций: %1"_s.arg(before + 1));
    EXPECT_EQ(storedInt(u"SELECT doctypes FROM organisations WHERE shortname = 'Новый завод'"_s), 3);
    EXPECT_EQ(storedInt(u"SELECT profile FROM organisations WHERE shortname = 'Новый завод'"_s), 2);
}

// The focus goes from the list to the card as it opens: the new row stays
// (a read-only list drops no row it did not start).
TEST_P(CardTest, TheNewRowSurvivesTheFocusLeavingTheList)
{
    QApplication::setActiveWindow(&w());
    w().MainGrid->setFocus();
    ASSERT_TRUE(w().MainGrid->hasFocus());
    openNew([&](TOrgFrm& c) {
        QApplication::setActiveWindow(&c);
        c.edShortname->setFocus();
        EXPECT_EQ(orgs().state(), rt::DatasetState::Insert);
        EXPECT_EQ(c.edShortname->text(), QString());
        fillRequired(c, u"С фокусом"_s);
        c.btnOk->click();
    });
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM organisations WHERE shortname = 'С фокусом'"_s), 1);
}

// A detail row never goes without its organisation: under a new organisation
// not stored yet a list takes no row; once the first tab stored it, a row
// added is linked to it.
TEST_P(CardTest, DetailRowsOfANewOrganisationAreAlwaysLinkedToIt)
{
    openNew([&](TOrgFrm& c) {
        fillRequired(c, u"Без видов"_s);
        for (rt::DBCheckBox* box : c.DocTypeBoxes)
            box->setChecked(false);
        pickTab(c, TOrgFrm::PageHistory);
        ASSERT_EQ(orgs().state(), rt::DatasetState::Insert);
        EXPECT_THROW(DBMod->myNames->append(), rt::Error);
        EXPECT_TRUE(DBMod->myNames->isEmpty());
        c.btnCancel->click();
    });
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM organisations WHERE shortname = 'Без видов'"_s), 0);

    for (const bool save : {false, true}) {
        if (!save)
            script.answerMessage(rt::MsgButton::No); // keep the organisation stored on the way
        openNew([&](TOrgFrm& c) {
            fillRequired(c, save ? u"Сохранённая"_s : u"Отменённая"_s);
            pickTab(c, TOrgFrm::PageHistory); // leaving the first tab stores the organisation
            ASSERT_EQ(orgs().state(), rt::DatasetState::Browse);
            DBMod->myNames->append();
            DBMod->myNames->setValue(u"fullname"_s, save ? u"Прежнее имя"_s : u"Забытое имя"_s);
            save ? c.btnOk->click() : c.btnCancel->click();
            EXPECT_FALSE(c.isVisible());
        });
    }
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM names WHERE org_id IS NULL OR fullname = 'Забытое имя'"_s), 0);
    EXPECT_EQ(storedInt(u"SELECT n.org_id = o.id FROM names n JOIN organisations o ON o.shortname = "
                        u"'Сохранённая' WHERE n.fullname = 'Прежнее имя'"_s),
              1);
    // Only the question of the cancelled card: no error on the way.
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].caption, u"Удаление"_s);
}

} // namespace

TALVEN_ON_BOTH_ENGINES(CardTest);
