#include "MainWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolButton>

namespace {

struct MenuEntry {
    const char* name;
    const char* caption; // "-" for a separator
    QKeySequence shortcut;
    bool checkable;
    bool checked;
    bool enabled;
    const char* parent; // the menu holding it
};

// The whole menu map: main menu, tree popup, grid popup.
const MenuEntry MenuMap[] = {
    {"N1", "Список", {}, false, false, true, "MainMenu1"},
    {"N6", "Новая организация ...", QKeySequence(Qt::Key_Insert), false, false, true, "N1"},
    {"N38", "Отбор ...", {}, true, false, true, "N1"},
    {"N22", "Экспортировать", {}, false, false, true, "N1"},
    {"N7", "-", {}, false, false, true, "N1"},
    {"N16", "Получить данные...", {}, false, false, true, "N1"},
    {"N13", "Отправить данные...", {}, false, false, true, "N1"},
    {"N17", "-", {}, false, false, true, "N1"},
    {"miBackup", "Резервная копия ...", {}, false, false, true, "N1"},
    {"N8", "Выход", {}, false, false, true, "N1"},
    {"N2", "Вид", {}, false, false, true, "MainMenu1"},
    {"N19", "Отраслевой рубрикатор", {}, true, true, true, "N2"},
    {"N37", "-", {}, false, false, true, "N2"},
    {"N9", "Задолженники по передаче (Упр.)", {}, true, false, true, "N2"},
    {"N24", "Задолженники по описанию (Упр.)", {}, true, false, true, "N2"},
    {"N44", "Задолженники по передаче (ЛС)", {}, true, false, true, "N2"},
    {"N45", "Задолженники по описанию (ЛС)", {}, true, false, true, "N2"},
    {"N42", "Задолженники по номенклатуре", {}, true, false, true, "N2"},
    {"N43", "Задолженники по инстр. по делопр-ву", {}, true, false, true, "N2"},
    {"N35", "Проверки", {}, false, false, true, "N2"},
    {"N36", "Запланированы", {}, true, false, true, "N35"},
    {"N41", "Не запланированы", {}, true, false, true, "N35"},
    {"N30", "-", {}, false, false, true, "N2"},
    {"N31", "Подробнее", {}, true, true, true, "N2"},
    {"miChangeLog", "Журнал изменений", {}, false, false, true, "N2"},
    {"miRefreshSeparator", "-", {}, false, false, true, "N2"},
    {"miRefresh", "Обновить", QKeySequence(Qt::Key_F5), false, false, true, "N2"},
    {"N14", "Отчеты", {}, false, false, true, "MainMenu1"},
    {"N15", "Сводный паспорт", {}, false, false, true, "N14"},
    {"N18", "Список по отраслям", {}, false, false, true, "N14"},
    {"N23", "Список утрат", {}, false, false, true, "N14"},
    {"N40", "Диаграммы", {}, false, false, true, "N14"},
    {"N21", "Настройка", {}, false, false, true, "MainMenu1"},
    {"N25", "Кураторы", {}, false, false, true, "N21"},
    {"N27", "Параметры", {}, false, false, true, "N21"},
    {"N3", "Справка", {}, false, false, true, "MainMenu1"},
    {"N4", "Помощь", QKeySequence(Qt::Key_F1), false, false, true, "N3"},
    {"N5", "О программе", {}, false, false, true, "N3"},
    {"N10", "Новая отрасль...", {}, false, false, true, "pmTree"},
    {"N11", "Новая подотрасль...", {}, false, false, true, "pmTree"},
    {"N12", "Удалить отрасль", {}, false, false, true, "pmTree"},
    {"N26", "Переименовать...", {}, false, false, true, "pmTree"},
    {"N32", "-", {}, false, false, true, "pmTree"},
    {"N33", "Развернуть все", {}, false, false, true, "pmTree"},
    {"N34", "Свернуть все", {}, false, false, true, "pmTree"},
    {"N20", "Карточка", {}, false, false, true, "pmGrid"},
    {"N28", "Запланировать проверку...", {}, false, false, true, "pmGrid"},
    {"N29", "Удалить", QKeySequence(Qt::Key_Delete), false, false, true, "pmGrid"},
    {"N39", "Показать полный список", {}, false, false, true, "pmGrid"},
};

QList<QAction*> actionsOf(const TMainFrm& w, const QString& parent)
{
    if (parent == u"MainMenu1")
        return w.MainMenu1->actions();
    if (auto* menu = w.findChild<QMenu*>(parent))
        return menu->actions();
    return {};
}

} // namespace

TEST_P(MainWindowTest, MenuMapMatchesTheDesign)
{
    start();
    QMap<QString, QStringList> order; // names per menu, in the order they stand
    for (const MenuEntry& e : MenuMap) {
        const QString name = QString::fromLatin1(e.name);
        SCOPED_TRACE(e.name);
        order[QString::fromLatin1(e.parent)] << name;
        auto* a = w().findChild<QAction*>(name);
        ASSERT_NE(a, nullptr);
        const QString caption = QString::fromUtf8(e.caption);
        if (caption == u"-") {
            EXPECT_TRUE(a->isSeparator());
        } else {
            EXPECT_EQ(a->text(), caption);
        }
        EXPECT_EQ(a->shortcut(), e.shortcut);
        EXPECT_EQ(a->isCheckable(), e.checkable);
        EXPECT_EQ(a->isChecked(), e.checked);
        EXPECT_EQ(a->isEnabled(), e.enabled);
    }
    for (auto it = order.cbegin(); it != order.cend(); ++it) {
        QStringList actual;
        for (const QAction* a : actionsOf(w(), it.key()))
            actual << a->objectName();
        EXPECT_EQ(actual, it.value()) << it.key().toStdString();
    }
    EXPECT_EQ(w().pmGrid->defaultAction(), w().N20);
    EXPECT_TRUE(w().N20->font().bold());
    // The menus' lists read in the window's font, as the menu bar does.
    for (const char* name : {"N1", "N2", "N35", "N14", "N21", "N3", "pmTree", "pmGrid"}) {
        const auto* menu = w().findChild<QMenu*>(QString::fromLatin1(name));
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_EQ(menu->font().toString(), w().font().toString()) << name;
    }
    EXPECT_EQ(w().N20->font().family(), w().font().family());
    // Auto-check items toggle before their handler runs.
    w().N31->trigger();
    EXPECT_FALSE(w().N31->isChecked());
    EXPECT_FALSE(w().gbDetails->isVisibleTo(&w()));
}

TEST_P(MainWindowTest, LayoutMatchesTheDesign)
{
    start();
    EXPECT_EQ(w().minimumSize(), QSize(745, 250));
    EXPECT_EQ(w().pnlTop->height(), 41);
    EXPECT_EQ(w().SpeedButton1->size(), QSize(32, 32));
    EXPECT_EQ(w().SpeedButton1->iconSize(), QSize(24, 24));
    EXPECT_FALSE(w().SpeedButton1->icon().isNull());
    EXPECT_EQ(w().SpeedButton1->toolTip(), u"Ввести новую организацию"_s);
    EXPECT_EQ(w().edSearch->text(), u"Введите название …"_s);
    QStringList ownership;
    for (int i = 0; i < w().cbOwnership->count(); ++i)
        ownership << w().cbOwnership->itemText(i);
    EXPECT_EQ(ownership, (QStringList{u"любая"_s, u"Гос. федеральная"_s, u"Гос. субъекта федерации"_s,
                                      u"Муниципальная"_s, u"Негосударственная"_s}));
    EXPECT_EQ(w().cbOwnership->currentIndex(), 0);
    EXPECT_EQ(w().cbOwnership->width(), 113);
    EXPECT_EQ(w().cbVisors->width(), 145);
    EXPECT_EQ(w().tvNavTree->maximumWidth(), 400);
    EXPECT_FALSE(w().Splitter1->childrenCollapsible());
    EXPECT_FALSE(w().gbSelect->isVisibleTo(&w()));
    EXPECT_EQ(w().gbSelect->title(), u"Отбор по условиям хранения"_s);
    EXPECT_EQ(w().gbSelect->width(), 166);
    EXPECT_TRUE(w().gbDetails->isVisibleTo(&w()));
    EXPECT_FALSE(w().gbDetails->isEnabled());
    EXPECT_EQ(w().gbDetails->title(), u"Подробнее"_s);
    EXPECT_EQ(w().gbDetails->height(), 108);
    const int widths[] = {250, 250, 50};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w().stbStatus->findChild<QLabel*>(u"stbStatusPanel%1"_s.arg(i))->width(), widths[i]);

    // Help context numbers.
    EXPECT_EQ(w().property("helpContext").toInt(), 1030);
    EXPECT_EQ(w().edSearch->property("helpContext").toInt(), 1040);
    EXPECT_EQ(w().N2->property("helpContext").toInt(), 1040);
    EXPECT_EQ(w().N4->property("helpContext").toInt(), 1040);
    EXPECT_EQ(w().tvNavTree->property("helpContext").toInt(), 1050);
    EXPECT_EQ(w().gbSelect->property("helpContext").toInt(), 1060);

    // The grid's columns: field, title, width limits, clickable title.
    struct Col {
        const char* field;
        const char* title;
        int width, min, max;
        bool clickable;
    };
    const Col expected[] = {
        {"code", "Код", 65, 65, 85, true},
        {"shortname", "Название", 268, TMainFrm::NameColumnMinWidth, 0, true},
        {"date_description", "Год описания|Упр.", 55, 50, 55, true},
        {"year_description_ls", "Год описания|ЛС", 55, 50, 55, false},
        {"date_movement", "Год передачи|Упр.", 55, 50, 55, true},
        {"year_transfer_ls", "Год передачи|ЛС", 55, 50, 55, false},
        {"nextcheck", "Последняя проверка", 90, 75, 90, true},
    };
    const auto& columns = w().MainGrid->columns();
    ASSERT_EQ(columns.size(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(expected[i].field);
        EXPECT_EQ(columns[i].field, QString::fromLatin1(expected[i].field));
        EXPECT_EQ(columns[i].title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(columns[i].width, expected[i].width);
        EXPECT_EQ(columns[i].minWidth, expected[i].min);
        EXPECT_EQ(columns[i].maxWidth, expected[i].max);
        EXPECT_EQ(columns[i].titleClickable, expected[i].clickable);
    }
    EXPECT_TRUE(columns[6].alignment.testFlag(Qt::AlignRight));
    EXPECT_TRUE(w().MainGrid->isReadOnly());

    // The storage combos start on "не учитывать".
    for (QComboBox* c : {w().cbStorage, w().cbHeating, w().cbFire, w().cbIntruders, w().cbRegime,
                         w().cbReading, w().cbStellage}) {
        EXPECT_EQ(c->currentText(), u"не учитывать"_s);
        EXPECT_EQ(c->currentIndex(), c->count() - 1);
    }
    EXPECT_EQ(w().cbStorage->count(), 11);
    EXPECT_EQ(w().cbStellage->count(), 2);
}

TALVEN_ON_BOTH_ENGINES(MainWindowTest);
