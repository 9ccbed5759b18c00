#include "CardListsFixture.h"

#include "runtime/widgets/controls/DBEdit.h"
#include "runtime/widgets/grid/GridHeaderView.h"
#include "ui/card/OrgDocsLists.h"

#include <QTest>

namespace {

class DocsLists : public CardListsTest<TOrgDocsLists> {
protected:
    void seed(rt::Connection& db) override
    {
        db.exec(u"INSERT INTO documents (org_id, doctype, total) VALUES (2, 10, 5), (2, 14, 7), (2, 1, 3)"_s);
        db.exec(u"INSERT INTO losses (org_id, \"count\", caption, reason, \"action\") VALUES "
                u"(1, 4, 'Приказы', 'Пожар', 'Восстановлены'), (1, 2, 'Описи', 'Затопление', NULL)"_s);
    }
    void openTab()
    {
        mod->myDocs->open();
        mod->myLosses->open();
        QCoreApplication::processEvents();
    }
    void showOrganisation(int id)
    {
        ASSERT_TRUE(mod->myOrgs->locate(u"id"_s, id));
        QCoreApplication::processEvents();
    }
    QVariantList kinds(int orgId = 1) { return stored(u"documents"_s, u"doctype"_s, orgId); }
    rt::Dataset& docs() const { return *mod->myDocs; }
};

TEST_P(DocsLists, DocumentsGridHasItsColumnsAndFourLevelTitle)
{
    openTab();
    rt::DBGrid* g = lists->grDocs;
    const std::tuple<const char*, const char*, int> expected[] = {
        {"doctype", "Вид док- ции", 39},
        {"total", "Кол-во единиц хранения|Всего", 42},
        {"date_s", "Кол-во единиц хранения|Крайние даты|Начальн.", 57},
        {"date_e", "Кол-во единиц хранения|Крайние даты|Конечн.", 56},
        {"epmk_total", "Кол-во единиц хранения|Из них внесены в описи|Всего", 41},
        {"epmk_date_s", "Кол-во единиц хранения|Из них внесены в описи|Крайние даты|Начальн.", 58},
        {"epmk_date_e", "Кол-во единиц хранения|Из них внесены в описи|Крайние даты|Конечн.", 60},
        {"stored_overdue", "Хранятся сверх устан. срока", 55},
        {"units_per_year", "Образуется дел в год", 60},
    };
    ASSERT_EQ(g->columns().size(), std::size(expected));
    for (int i = 0; i < int(std::size(expected)); ++i) {
        const auto& [field, title, width] = expected[i];
        EXPECT_EQ(g->columns().at(i).field, QString::fromLatin1(field));
        EXPECT_EQ(g->columns().at(i).title, QString::fromUtf8(title));
        EXPECT_EQ(g->columns().at(i).width, width) << field;
    }
    // Fitted to the list's width: nothing is cut off at the right.
    int total = 0;
    for (int i = 0; i < g->horizontalHeader()->count(); ++i)
        total += g->horizontalHeader()->sectionSize(i);
    EXPECT_EQ(total, g->viewport()->width());
    // The merged cells of the shared leading parts.
    const rt::HeaderLayout& header = g->gridHeader()->headerLayout();
    EXPECT_EQ(header.levels, 4);
    QList<rt::HeaderCell> groups;
    for (const rt::HeaderCell& c : header.cells) {
        if (!c.leaf)
            groups << c;
    }
    const QList<rt::HeaderCell> expectedGroups{
        {0, 1, 1, 6, u"Кол-во единиц хранения"_s, false},
        {1, 1, 2, 2, u"Крайние даты"_s, false},
        {1, 1, 4, 3, u"Из них внесены в описи"_s, false},
        {2, 1, 5, 2, u"Крайние даты"_s, false},
    };
    EXPECT_EQ(groups, expectedGroups);
    EXPECT_EQ(header.leafOf(0).levelSpan, 4) << "a one-part title reaches down the whole header";
    EXPECT_EQ(header.leafOf(8).text, u"Образуется дел в год"_s);

    EXPECT_FALSE(g->hasRowIndicator());
    EXPECT_EQ(g->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(g->tabKeyNavigation());
    EXPECT_FALSE(g->isReadOnly());
    EXPECT_EQ(pickCaptions(g->columns().at(0)),
              (QStringList{u"упр."_s, u"л/с"_s, u"кино"_s, u"фото"_s, u"фоно"_s, u"видео"_s, u"НТД"_s,
                           u"МЧД"_s, u"м/ф подл."_s, u"похоз. кн."_s, u"дог-ры к/п"_s, u"дог-ры завещ."_s,
                           u"дог-ры прив."_s, u"другие"_s}));

    rt::DBGrid* losses = lists->grDocLoss;
    EXPECT_TRUE(losses->hasRowIndicator());
    QStringList titles;
    for (const rt::GridColumn& c : losses->columns())
        titles << c.field + u':' + c.title + u':' + QString::number(c.width);
    EXPECT_EQ(titles, (QStringList{u"count:Кол-во дел:64"_s, u"date1:Нач. дата:75"_s, u"date2:Кон. дата:79"_s,
                                   u"reason:Причина:245"_s}));
}

TEST_P(DocsLists, NewRowTakesTheKindAfterTheCurrentOne)
{
    openTab();
    // An empty list starts with kind 1; the next press stores it and goes on.
    lists->btnNewDocs->click();
    EXPECT_EQ(docs().state(), rt::DatasetState::Insert);
    EXPECT_EQ(rt::asInt(docs().value(u"doctype"_s)), 1);
    EXPECT_EQ(lists->grDocs->model()->index(docs().currentRow(), 0).data().toString(), u"упр."_s);
    lists->btnNewDocs->click();
    lists->btnNewDocs->click();
    EXPECT_EQ(kinds(), (QVariantList{1, 2}));
    EXPECT_EQ(rt::asInt(docs().value(u"doctype"_s)), 3);
    lists->btnApplyDocs->click();
    EXPECT_EQ(kinds(), (QVariantList{1, 2, 3}));
    EXPECT_EQ(docs().state(), rt::DatasetState::Browse);

    // After "другие" (10) comes 11; after 14 comes 15, which the list does not name.
    showOrganisation(2);
    const std::pair<int, int> cases[] = {{10, 11}, {14, 15}};
    for (const auto& [current, next] : cases) {
        ASSERT_TRUE(docs().locate(u"doctype"_s, current));
        lists->btnNewDocs->click();
        EXPECT_EQ(rt::asInt(docs().value(u"doctype"_s)), next);
        lists->btnApplyDocs->click();
    }
    EXPECT_EQ(kinds(2), (QVariantList{10, 14, 1, 11, 15}));
    ASSERT_TRUE(docs().locate(u"doctype"_s, 15));
    EXPECT_EQ(lists->grDocs->model()->index(docs().currentRow(), 0).data().toString(), u"15"_s);
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_P(DocsLists, DeleteButtonRemovesAtOnceAndTheGridsOwnKeyAsks)
{
    openTab();
    showOrganisation(2);
    ASSERT_TRUE(docs().locate(u"doctype"_s, 14));
    lists->btnDelDocs->click(); // no question
    EXPECT_EQ(kinds(2), (QVariantList{10, 1}));
    lists->btnNewDocs->click();
    lists->btnDelDocs->click(); // a new row is only dropped
    EXPECT_EQ(docs().recordCount(), 2);

    lists->grDocs->setFocus();
    script.answerMessage(rt::MsgButton::Cancel);
    QTest::keyClick(lists->grDocs, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().last().text, u"Удалить запись?"_s);
    EXPECT_EQ(kinds(2).size(), 2);

    // An empty list: the data layer's message, nothing else happens.
    showOrganisation(1);
    script.answerMessage(rt::MsgButton::Ok);
    lists->btnDelDocs->click();
    ASSERT_EQ(script.messages().size(), 2);
    EXPECT_EQ(script.messages().last().text, u"Операция невозможна: набор данных пуст."_s);
    EXPECT_EQ(script.messages().last().icon, rt::MsgIcon::Error);
}

TEST_P(DocsLists, KindPickListStoresCodesAndDoubleClickSteps)
{
    openTab();
    lists->btnNewDocs->click();
    pick(lists->grDocs, docs().currentRow(), 0, u"другие"_s);
    EXPECT_EQ(docs().value(u"doctype"_s), QVariant(10));
    pick(lists->grDocs, docs().currentRow(), 0, u"дог-ры прив."_s);
    EXPECT_EQ(docs().value(u"doctype"_s), QVariant(14));
    // A double click steps to the next entry in list order: 14 → 10 → 1.
    rt::DBGrid* g = lists->grDocs;
    const QPoint cell = g->visualRect(g->model()->index(docs().currentRow(), 0)).center();
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(docs().value(u"doctype"_s), QVariant(10));
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(docs().value(u"doctype"_s), QVariant(1));
    lists->btnApplyDocs->click();
    EXPECT_EQ(kinds(), QVariantList{1});
}

// The number cells of the documents take digits only and store numbers (the
// summary passport sums them); a start year after the end year is refused.
TEST_P(DocsLists, NumberCellsStoreNumbersAndYearsInOrder)
{
    openTab();
    lists->btnNewDocs->click();
    const int row = docs().currentRow();
    QLineEdit* editor = editCell(lists->grDocs, row, 1); // "Всего"
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, u"abc12"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(docs().value(u"total"_s), QVariant(qlonglong(12)));

    QAbstractItemModel* model = lists->grDocs->model();
    EXPECT_FALSE(model->setData(model->index(row, 1), u"abc12"_s));
    EXPECT_TRUE(model->setData(model->index(row, 3), u"1940"_s)); // the end year
    editor = editCell(lists->grDocs, row, 2);                     // the start year
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, u"1950"_s);
    script.answerMessage(rt::MsgButton::Ok);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().first().text,
              u"Начальный год (1950) не может быть позже конечного (1940)."_s);
    EXPECT_FALSE(docs().value(u"date_s"_s).isValid());
    QTest::keyClick(editor, Qt::Key_Escape);

    // Out of a year's four digits.
    EXPECT_TRUE(lists->grDocs->finishEditing()); // nothing open
    editor = editCell(lists->grDocs, row, 6);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, u"195"_s);
    script.answerMessage(rt::MsgButton::Ok);
    lists->btnApplyDocs->click();
    ASSERT_EQ(script.messages().size(), 2);
    EXPECT_EQ(script.messages().last().text, u"Введите целое число от 1000 до 9999."_s);
    QTest::keyClick(editor, Qt::Key_Escape);
    lists->btnApplyDocs->click();
    EXPECT_EQ(stored(u"documents"_s, u"total"_s), QVariantList{12});
    EXPECT_EQ(rt::storageClass(stored(u"documents"_s, u"total"_s).first()), rt::StorageClass::Integer);
}

TEST_P(DocsLists, LossEditsFollowTheCurrentLossAndAMoveStoresIt)
{
    openTab();
    rt::Dataset& losses = *mod->myLosses;
    ASSERT_EQ(losses.recordCount(), 2);
    losses.first();
    EXPECT_EQ(lists->edCaptions->toPlainText(), u"Приказы"_s);
    EXPECT_EQ(lists->edReason->text(), u"Пожар"_s);
    EXPECT_EQ(lists->edActions->text(), u"Восстановлены"_s);
    losses.next();
    EXPECT_EQ(lists->edReason->text(), u"Затопление"_s);
    EXPECT_EQ(lists->edActions->text(), QString());

    // The reason typed in its edit is the grid's last column.
    lists->edReason->setValue(u"Протечка"_s);
    QAbstractItemModel* model = lists->grDocLoss->model();
    EXPECT_EQ(model->index(1, 3).data().toString(), u"Протечка"_s);
    // Typed into the grid, stored when the grid moves to another row.
    model->setData(model->index(0, 0), u"6"_s);
    EXPECT_EQ(stored(u"losses"_s, u"reason"_s), (QVariantList{u"Пожар"_s, u"Протечка"_s}));
    EXPECT_EQ(losses.state(), rt::DatasetState::Edit);
    lists->grDocLoss->setCurrentIndex(model->index(1, 0));
    EXPECT_EQ(losses.state(), rt::DatasetState::Browse);
    EXPECT_EQ(stored(u"losses"_s, u"count"_s), (QVariantList{6, 2}));
}

} // namespace

TALVEN_ON_BOTH_ENGINES(DocsLists);
