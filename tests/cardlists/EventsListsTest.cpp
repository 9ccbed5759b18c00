#include "CardListsFixture.h"

#include "runtime/widgets/controls/DBEdit.h"
#include "ui/card/OrgEventsLists.h"
#include "ui/card/OrgNamesList.h"

namespace {

class EventsLists : public CardListsTest<TOrgEventsLists> {
protected:
    void seed(rt::Connection& db) override
    {
        db.exec(u"INSERT INTO events (org_id, type, date, result, recommendation) VALUES "
                u"(1, 1, '2019-04-01', 1, 'Составить номенклатуру')"_s);
        test::refuseRows(db, u"refuse"_s, u"INSERT"_s, u"events"_s, u"NEW.executive = 'отказ'"_s,
                         u"запись отклонена"_s);
    }
    void openTab()
    {
        mod->myChecks->open();
        mod->mySeminars->open();
        QCoreApplication::processEvents();
    }
    rt::Dataset& checks() const { return *mod->myChecks; }
};

class NamesList : public CardListsTest<TOrgNamesList> {};

TEST_P(EventsLists, GridsHaveTheirColumnsAndPickLists)
{
    openTab();
    auto describe = [](const rt::DBGrid* g) {
        QStringList l;
        for (const rt::GridColumn& c : g->columns())
            l << c.field + u':' + c.title + u':' + QString::number(c.width);
        return l;
    };
    EXPECT_EQ(describe(lists->grChecks),
              (QStringList{u"type:Тип:89"_s, u"date:Дата:76"_s, u"result:Результат:144"_s, u"due:Срок:65"_s,
                           u"executive:Исполнитель:88"_s}));
    EXPECT_EQ(pickCaptions(lists->grChecks->columns().at(0)),
              (QStringList{u"тематическая"_s, u"комплексная"_s, u"контрольная"_s}));
    EXPECT_EQ(pickCaptions(lists->grChecks->columns().at(2)),
              (QStringList{u"удовлетворительный"_s, u"неудовлетворительный"_s}));
    EXPECT_EQ(describe(lists->grSeminar),
              (QStringList{u"date:Дата проведения:98"_s, u"topic:Тема семинара:261"_s,
                           u"person:Кто проводил:105"_s}));
    for (const rt::DBGrid* g : {lists->grChecks, lists->grSeminar}) {
        EXPECT_TRUE(g->hasRowIndicator());
        EXPECT_FALSE(g->isReadOnly());
    }
    EXPECT_EQ(lists->edRecommend->toPlainText(), u"Составить номенклатуру"_s);
    EXPECT_EQ(lists->grChecks->model()->index(0, 1).data().toString(), u"01.04.2019"_s);
}

// The hint is the button's name too; the two lists' "Сохранить изменения",
// on the screen together, are told apart by their groups.
TEST_P(EventsLists, ButtonsCarryTheirHints)
{
    const struct {
        QToolButton* button;
        const char* hint;
        const char* name;
    } cases[] = {
        {lists->btnNewCheck, "Новая проверка", "Новая проверка"},
        {lists->btnDelCheck, "Отменить проверку", "Отменить проверку"},
        {lists->btnApply, "Сохранить изменения", "Проверки: Сохранить изменения"},
        {lists->btnNewSeminar, "Добавить семинар", "Добавить семинар"},
        {lists->btnCancelSeminar, "Удалить текущую запись", "Удалить текущую запись"},
        {lists->btnApplySeminar, "Сохранить изменения", "Семинары: Сохранить изменения"},
    };
    for (const auto& [button, hint, name] : cases) {
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(hint)) << button->objectName().toStdString();
        EXPECT_EQ(button->accessibleName(), QString::fromUtf8(name));
        EXPECT_TRUE(button->autoRaise());
        EXPECT_FALSE(button->icon().isNull());
    }
    // The same three pictures for every list.
    EXPECT_EQ(lists->btnNewCheck->icon().pixmap(16).toImage(),
              lists->btnNewSeminar->icon().pixmap(16).toImage());
}

// A check typed into the list and saved with its button moves nextcheck; the
// organisation is left pending for the card to store or drop.
TEST_P(EventsLists, SavedCheckWithALaterResultMovesNextCheck)
{
    openTab();
    lists->btnNewCheck->click();
    ASSERT_EQ(checks().state(), rt::DatasetState::Insert);
    EXPECT_EQ(rt::asInt(checks().value(u"org_id"_s)), 1);
    const int row = checks().currentRow();
    pick(lists->grChecks, row, 0, u"контрольная"_s);
    QAbstractItemModel* model = lists->grChecks->model();
    model->setData(model->index(row, 1), u"04.03.2021"_s);
    pick(lists->grChecks, row, 2, u"неудовлетворительный"_s);
    model->setData(model->index(row, 4), u"Петрова"_s);
    lists->edRecommend->setPlainText(u"Утвердить инструкцию"_s);
    lists->btnApply->click();

    EXPECT_EQ(stored(u"events"_s, u"type"_s), (QVariantList{1, 3}));
    EXPECT_EQ(stored(u"events"_s, u"result"_s), (QVariantList{1, 2}));
    EXPECT_EQ(stored(u"events"_s, u"date"_s), (QVariantList{u"2019-04-01"_s, u"2021-03-04"_s}));
    EXPECT_EQ(stored(u"events"_s, u"recommendation"_s).last(), QVariant(u"Утвердить инструкцию"_s));
    EXPECT_EQ(mod->myOrgs->state(), rt::DatasetState::Edit);
    EXPECT_EQ(mod->myOrgs->value(u"nextcheck"_s), QVariant(u"2021-03-04"_s));

    // "Отменить проверку" deletes the current check at once.
    lists->btnDelCheck->click();
    EXPECT_EQ(stored(u"events"_s, u"type"_s), QVariantList{1});
    EXPECT_TRUE(script.messages().isEmpty());
}

// A date corrected in the cell and saved with "Сохранить изменения" (which
// leaves the focus in the cell) is stored; an impossible date is refused
// with a message and nothing of its check is stored.
TEST_P(EventsLists, ACheckDateIsStoredWhenCorrectedAndRefusedWhenImpossible)
{
    openTab();
    QLineEdit* editor = editCell(lists->grChecks, 0, 1);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, u"15.05.2019"_s);
    lists->btnApply->click();
    EXPECT_EQ(stored(u"events"_s, u"date"_s), QVariantList{u"2019-05-15"_s}); // was left at 2019-04-01
    EXPECT_EQ(checks().state(), rt::DatasetState::Browse);

    lists->btnNewCheck->click();
    const int row = checks().currentRow();
    pick(lists->grChecks, row, 2, u"удовлетворительный"_s);
    editor = editCell(lists->grChecks, row, 1);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, u"31.02.2026"_s);
    script.answerMessage(rt::MsgButton::Ok);
    lists->btnApply->click();
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().first().text, u"Неверная дата: 31.02.2026"_s);
    EXPECT_EQ(script.messages().first().caption, u"Внимание"_s);
    EXPECT_EQ(checks().state(), rt::DatasetState::Insert);
    EXPECT_EQ(stored(u"events"_s, u"result"_s), QVariantList{1}) << "the check was stored without its date";

    editor->selectAll();
    QTest::keyClicks(editor, u"28.02.2026"_s);
    lists->btnApply->click();
    EXPECT_EQ(stored(u"events"_s, u"date"_s), (QVariantList{u"2019-05-15"_s, u"2026-02-28"_s}));
    EXPECT_EQ(mod->myOrgs->value(u"nextcheck"_s), QVariant(u"2026-02-28"_s));
}

TEST_P(EventsLists, RefusedSaveShowsTheMessageAndKeepsWhatWasTyped)
{
    openTab();
    lists->btnNewCheck->click();
    const int row = checks().currentRow();
    QAbstractItemModel* model = lists->grChecks->model();
    model->setData(model->index(row, 4), u"отказ"_s);
    model->setData(model->index(row, 3), u"к маю"_s);
    script.answerMessage(rt::MsgButton::Ok);
    lists->btnApply->click();
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages().first().text.contains(u"запись отклонена"_s))
        << script.messages().first().text.toStdString();
    EXPECT_EQ(checks().state(), rt::DatasetState::Insert);
    EXPECT_EQ(model->index(row, 4).data().toString(), u"отказ"_s);
    EXPECT_EQ(model->index(row, 3).data().toString(), u"к маю"_s);
    EXPECT_EQ(stored(u"events"_s, u"type"_s).size(), 1);
}

TEST_P(EventsLists, SeminarButtonsAddSaveAndDelete)
{
    openTab();
    lists->btnNewSeminar->click();
    QAbstractItemModel* model = lists->grSeminar->model();
    model->setData(model->index(0, 1), u"Экспертиза ценности"_s);
    lists->btnApplySeminar->click();
    EXPECT_EQ(stored(u"seminars"_s, u"topic"_s), QVariantList{u"Экспертиза ценности"_s});
    lists->btnCancelSeminar->click();
    EXPECT_TRUE(stored(u"seminars"_s, u"topic"_s).isEmpty());
}

TEST_P(NamesList, ButtonsAddSaveAndDeleteRenamings)
{
    mod->myNames->open();
    QCoreApplication::processEvents();
    const std::pair<QToolButton*, const char*> hints[] = {{lists->btnNewName, "Новая запись"},
                                                          {lists->btnDelName, "Удалить текущую запись"},
                                                          {lists->btnApplyName, "Сохранить изменения"}};
    for (const auto& [button, hint] : hints)
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(hint));
    QStringList columns;
    for (const rt::GridColumn& c : lists->grNames->columns())
        columns << c.field + u':' + c.title + u':' + QString::number(c.width);
    EXPECT_EQ(columns, (QStringList{u"fullname:Наименование:294"_s, u"date_s:Начальн. дата:85"_s,
                                    u"date_e:Конечн. дата:87"_s}));

    lists->btnNewName->click();
    QAbstractItemModel* model = lists->grNames->model();
    model->setData(model->index(0, 0), u"Средняя школа № 5"_s);
    model->setData(model->index(0, 1), u"1961"_s);
    lists->btnApplyName->click();
    EXPECT_EQ(stored(u"names"_s, u"fullname"_s), QVariantList{u"Средняя школа № 5"_s});
    lists->btnDelName->click();
    EXPECT_TRUE(stored(u"names"_s, u"fullname"_s).isEmpty());
}

} // namespace

TALVEN_ON_BOTH_ENGINES(EventsLists);
TALVEN_ON_BOTH_ENGINES(NamesList);
