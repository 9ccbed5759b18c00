#include "MainWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

// Chooses an item of a drop-down as the user does.
void choose(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
    Q_EMIT combo->activated(i);
}

// Types text into a box key by key (Cyrillic letters included).
void type(QWidget* box, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(box, &release);
    }
}

} // namespace

TEST_P(MainWindowTest, UserActionsComposeTheConditionInOrder)
{
    start();
    expand(1);
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* condition;
        int rows;
    };
    const Step steps[] = {
        {"sub-branch", [&] { select(node(4)); }, "subbranch = 4", 2},
        {"its branch", [&] { select(node(1)); }, "subbranch IN (3, 4)", 5},
        {"supervisor 5", [&] { choose(w().cbVisors, u"Петров"_s); }, "subbranch IN (3, 4) AND kurator_id=5",
         2},
        {"ownership", [&] { choose(w().cbOwnership, u"Муниципальная"_s); },
         "subbranch IN (3, 4) AND kurator_id=5 AND ownership=3", 1},
        {"the root", [&] { select(root()); }, "kurator_id=5 AND ownership=3", 1},
        {"Все", [&] { choose(w().cbVisors, u"Все"_s); }, "ownership=3", 5},
        {"another supervisor", [&] { choose(w().cbVisors, u"Андреева"_s); }, "ownership=3 AND kurator_id=2",
         1},
        {"любая", [&] { choose(w().cbOwnership, u"любая"_s); }, "kurator_id=2", 2},
        {"storage", [&] { choose(w().cbStorage, u"Темное"_s); }, "kurator_id=2 AND storage = 3", 0},
        {"storage ignored", [&] { choose(w().cbStorage, u"не учитывать"_s); }, "kurator_id=2", 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(filter(), QString::fromUtf8(s.condition));
        EXPECT_EQ(w().ComposeFilter(), QString::fromUtf8(s.condition));
        EXPECT_EQ(count(), s.rows);
        EXPECT_EQ(status(), u"Организаций: "_s + QString::number(s.rows));
    }
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_P(MainWindowTest, StorageCombosCompareTheCodesTheCardStores)
{
    start();
    w().N38->trigger();
    EXPECT_TRUE(w().gbSelect->isVisible());
    EXPECT_FALSE(w().gbDetails->isVisible());
    EXPECT_FALSE(w().N31->isChecked());
    struct Case {
        QComboBox* combo;
        const char* item;
        const char* condition;
    };
    const Case cases[] = {
        {w().cbStorage, "Сухое-темное", "storage = 6"},  {w().cbStorage, "Сырое-темное", "storage = 8"},
        {w().cbStorage, "Сухое-светлое", "storage = 9"}, {w().cbStorage, "Сырое-светлое", "storage = 10"},
        {w().cbHeating, "печное", "heating = 2"},        {w().cbFire, "есть", "fire_signals = 1"},
        {w().cbIntruders, "нет", "intr_signals = 0"},    {w().cbRegime, "соблюдается", "th_regime = 1"},
        {w().cbReading, "Нет", "reading_hall = 0"},      {w().cbStellage, "металлические", "stellage = 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        choose(c.combo, QString::fromUtf8(c.item));
        EXPECT_EQ(filter(), QString::fromUtf8(c.condition));
        choose(c.combo, u"не учитывать"_s);
        EXPECT_EQ(filter(), QString());
    }
    // "ОК" closes the panel and keeps the conditions.
    choose(w().cbHeating, u"центральное"_s);
    w().btnOk->click();
    EXPECT_FALSE(w().N38->isChecked());
    EXPECT_FALSE(w().gbSelect->isVisible());
    EXPECT_EQ(filter(), u"heating = 1"_s);
}

TEST_P(MainWindowTest, BranchesThatCannotFilterLeaveTheListAlone)
{
    start();
    expand(1);
    select(node(3));
    ASSERT_EQ(filter(), u"subbranch = 3"_s);
    select(node(5)); // never expanded
    EXPECT_EQ(filter(), u"subbranch = 3"_s);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(status(), u"Организаций: 3"_s);
    expand(2);
    select(node(2)); // loaded, but without sub-branches
    EXPECT_EQ(filter(), u"subbranch = 3"_s);
    EXPECT_EQ(count(), 3);
}

TEST_P(MainWindowTest, SearchByTypingPositionsFromTheFourthLetter)
{
    start();
    choose(w().cbOwnership, u"Муниципальная"_s);
    ASSERT_EQ(count(), 5);
    // The prompt clears when the box gets the focus.
    QFocusEvent focusIn(QEvent::FocusIn);
    QCoreApplication::sendEvent(w().edSearch, &focusIn);
    EXPECT_EQ(w().edSearch->text(), QString());
    EXPECT_EQ(filter(), u"ownership=3"_s);

    type(w().edSearch, u"поч"_s);
    EXPECT_EQ(filter(), u"ownership=3"_s);
    EXPECT_EQ(count(), 5);
    type(w().edSearch, u"Т"_s);
    // The list runs without its condition, by name, on the first match.
    EXPECT_EQ(filter(), QString());
    EXPECT_EQ(count(), SampleCount);
    EXPECT_EQ(status(), u"Организаций: 10"_s);
    EXPECT_EQ(rt::asText(orgs().value(u"shortname"_s)), u"Почтамт"_s);
    EXPECT_EQ(orgs().orderText(), u"shortname"_s);
    EXPECT_EQ(w().filterParts()->compose(), u"ownership=3"_s);
    // Shortening below four letters applies the parts again.
    QTest::keyClick(w().edSearch, Qt::Key_Backspace);
    EXPECT_EQ(filter(), u"ownership=3"_s);
    EXPECT_EQ(count(), 5);
}

TEST_P(MainWindowTest, EnterAddsTheLowerCaseConditionAndEscRemovesIt)
{
    start();
    w().edSearch->setText(u"ДОМ"_s);
    QTest::keyClick(w().edSearch, Qt::Key_Return);
    EXPECT_EQ(filter(), u"(name_fold(shortname) LIKE '%дом%' OR id IN (SELECT org_id FROM names WHERE "
                        u"name_fold(fullname) LIKE '%дом%'))"_s);
    EXPECT_EQ(names(), (QStringList{u"Дом_Быта"_s, u"Дом-Быта"_s}));
    EXPECT_EQ(w().edSearch->text(), u"ДОМ"_s);
    QTest::keyClick(w().edSearch, Qt::Key_Escape);
    EXPECT_EQ(filter(), QString());
    EXPECT_EQ(count(), SampleCount);

    // Enter on an empty box matches every name; name_fold gives the empty
    // text for a missing name, so that organisation stays in the list too.
    w().edSearch->clear();
    QTest::keyClick(w().edSearch, Qt::Key_Enter);
    EXPECT_EQ(filter(), u"name_fold(shortname) LIKE '%%'"_s);
    EXPECT_EQ(count(), SampleCount);
    // Shortening (here: still under four letters) removes it.
    type(w().edSearch, u"д"_s);
    EXPECT_EQ(filter(), QString());
}

TEST_P(MainWindowTest, SearchTextWithQuotesAndWildcardsMatchesLiterally)
{
    start();
    struct Case {
        const char* typed;
        QStringList found;
    };
    const Case cases[] = {
        {"o'brien", {u"O'Brien и партнёры"_s}},
        {"«O»Brien", {u"O'Brien и партнёры"_s}},
        {"100%", {u"100% Качество"_s}},
        {"дом_", {u"Дом_Быта"_s}},
        {"_", {u"Дом_Быта"_s}},
        {"%", {u"100% Качество"_s}},
        {"ПАРТНЁР", {u"O'Brien и партнёры"_s}},
        {"'); DELETE FROM organisations; --", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        w().edSearch->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(w().edSearch, Qt::Key_Return);
        EXPECT_EQ(names(), c.found);
        QTest::keyClick(w().edSearch, Qt::Key_Escape);
        EXPECT_EQ(count(), SampleCount);
    }
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_P(MainWindowTest, RejectedConditionShowsTheErrorAndKeepsTheRows)
{
    start();
    choose(w().cbOwnership, u"Муниципальная"_s);
    script.answerMessage(rt::MsgButton::Ok);
    w().SetFilterPart(u"broken"_s, u" = = 1"_s);
    rt::guarded([&] { w().ApplyFilter(); });
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].caption, u"Тальвен"_s);
    EXPECT_EQ(script.messages()[0].icon, rt::MsgIcon::Error);
    EXPECT_EQ(filter(), u"ownership=3"_s);
    EXPECT_EQ(count(), 5);
    EXPECT_TRUE(w().filterParts()->contains(u"broken"_s));
    w().SetFilterPart(u"broken"_s, QString());
    w().ApplyFilter();
    EXPECT_EQ(filter(), u"ownership=3"_s);
}

TEST_P(MainWindowTest, ResetAndFullListClearEveryPartButKeepTheControls)
{
    start();
    expand(1);
    select(node(3));
    choose(w().cbVisors, u"Петров"_s);
    w().N38->trigger();
    choose(w().cbFire, u"нет"_s);
    w().N9->setChecked(true);
    w().N36->setChecked(true);
    ASSERT_FALSE(filter().isEmpty());

    w().btnClose->click();
    EXPECT_TRUE(w().filterParts()->isEmpty());
    EXPECT_EQ(filter(), QString());
    EXPECT_EQ(count(), SampleCount);
    EXPECT_EQ(status(), u"Организаций: 10"_s);
    EXPECT_EQ(w().cbFire->currentText(), u"не учитывать"_s);
    EXPECT_EQ(w().cbVisors->currentText(), u"Петров"_s);
    EXPECT_EQ(w().tvNavTree->currentItem(), node(3));
    EXPECT_TRUE(w().N9->isChecked());
    // The next change sets only its own part.
    choose(w().cbOwnership, u"Муниципальная"_s);
    EXPECT_EQ(filter(), u"ownership=3"_s);

    // The grid popup offers the full list only while a part is set.
    w().pmGridPopup();
    EXPECT_TRUE(w().N39->isEnabled());
    w().N39->trigger();
    EXPECT_EQ(filter(), QString());
    EXPECT_EQ(count(), SampleCount);
    for (QAction* view : {w().N9, w().N24, w().N44, w().N45, w().N42, w().N43, w().N36, w().N41})
        EXPECT_FALSE(view->isChecked()) << view->objectName().toStdString();
    EXPECT_EQ(w().cbOwnership->currentText(), u"Муниципальная"_s);
    w().pmGridPopup();
    EXPECT_FALSE(w().N39->isEnabled());
    // Through the menu's own opening as well.
    w().pmGrid->popup(QPoint(0, 0));
    EXPECT_FALSE(w().N39->isEnabled());
    w().pmGrid->hide();
}

TEST_P(MainWindowTest, TitleClicksOrderTheListWithoutANewQuery)
{
    start();
    const int code = 0, name = 1, description = 2;
    w().MainGrid->clickTitle(code);
    EXPECT_EQ(orgs().orderText(), u"branch DESC, subbranch DESC, num DESC"_s);
    EXPECT_EQ(names().first(), u"O'Brien и партнёры"_s); // branch 7
    w().MainGrid->clickTitle(code);
    EXPECT_EQ(orgs().orderText(), u"branch, subbranch, num"_s);
    EXPECT_EQ(names().mid(3, 3), (QStringList{u"Завод Прогресс"_s, u"100% Качество"_s, u"1000 мелочей"_s}));
    w().MainGrid->clickTitle(name);
    EXPECT_EQ(orgs().orderText(), u"shortname DESC"_s);
    w().MainGrid->clickTitle(name);
    EXPECT_EQ(orgs().orderText(), u"shortname"_s);
    w().MainGrid->clickTitle(description);
    EXPECT_EQ(orgs().orderText(), u"date_description DESC"_s);
    w().MainGrid->clickTitle(3); // not clickable: nothing changes
    EXPECT_EQ(orgs().orderText(), u"date_description DESC"_s);
    // The order stays in force through later runs of the list.
    choose(w().cbOwnership, u"Муниципальная"_s);
    EXPECT_EQ(orgs().orderText(), u"date_description DESC"_s);
    // The name search orders by name without moving the marker.
    w().edSearch->setText(u"почт"_s);
    EXPECT_EQ(orgs().orderText(), u"shortname"_s);
    EXPECT_EQ(w().MainGrid->sortField(), u"date_description"_s);
}

namespace {

class FormerNames : public MainWindowTest {
protected:
    void seed(rt::Connection& db) override
    {
        seedSample(db);
        db.exec(u"INSERT INTO names (org_id, fullname, date_s, date_e) VALUES "
                u"(4, 'Ёлкинский леспромхоз', '1950-03-01', '1991-12-31'), "
                u"(2, 'Артель «Звёздочка»', NULL, NULL)"_s);
    }
};

TEST_P(FormerNames, SearchFindsWordsInAnyOrderInCurrentAndFormerNames)
{
    start();
    struct Case {
        QString typed;
        QStringList found;
        QString former; // what the details panel says of the first row
    };
    const Case cases[] = {
        {u"леспромхоз ЕЛКИНСКИЙ"_s,
         {u"Почтамт"_s},
         u"Прежнее название: Ёлкинский леспромхоз (с 01.03.1950 по 31.12.1991)"_s},
        {u"звездочка"_s, {u"Электросеть"_s}, u"Прежнее название: Артель «Звёздочка»"_s},
        {u"«артель»   сеть"_s, {u"Электросеть"_s}, u"Прежнее название: Артель «Звёздочка»"_s},
        {u"прогресс ЗАВОД"_s, {u"Завод Прогресс"_s}, QString()},
        {u"O'BRIEN партнеры"_s, {u"O'Brien и партнёры"_s}, QString()},
        {u"почтамт леспромхоз"_s,
         {u"Почтамт"_s},
         u"Прежнее название: Ёлкинский леспромхоз (с 01.03.1950 по 31.12.1991)"_s},
        {u"почтамт звездочка"_s, {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        w().edSearch->setText(c.typed);
        QTest::keyClick(w().edSearch, Qt::Key_Return);
        EXPECT_EQ(names(), c.found);
        EXPECT_EQ(w().lbFormerName->text(), c.former);
        EXPECT_EQ(w().lbFormerName->isVisibleTo(w().gbDetails), !c.former.isEmpty());
        EXPECT_EQ(w().gbDetails->height() > TMainFrm::DetailsHeight, !c.former.isEmpty());
        QTest::keyClick(w().edSearch, Qt::Key_Escape);
        EXPECT_EQ(count(), SampleCount);
        EXPECT_TRUE(w().lbFormerName->text().isEmpty()) << "no condition, no former name";
        EXPECT_EQ(w().gbDetails->height(), TMainFrm::DetailsHeight);
    }
    EXPECT_TRUE(script.messages().isEmpty());
}

TALVEN_ON_BOTH_ENGINES(FormerNames);

} // namespace
