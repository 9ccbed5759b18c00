// The main window's menus: the main menu and the popups of the tree and the
// list, each item named as in the window's design.
#include "ui/main/Main.h"

#include "runtime/ui/HelpContext.h"
#include "runtime/widgets/grid/DBGrid.h"

#include <QMenu>
#include <QMenuBar>

using namespace Qt::Literals::StringLiterals;

namespace {

QAction* addItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QAction* addSeparator(QMenu* menu, const char* name)
{
    QAction* action = menu->addSeparator();
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QMenu* addSubmenu(QWidget* owner, QMenu* parentMenu, QMenuBar* bar, const char* name, const QString& caption)
{
    auto* menu = new QMenu(caption, owner);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    if (parentMenu)
        parentMenu->addMenu(menu);
    else
        bar->addMenu(menu);
    return menu;
}

QAction* checkItem(QAction* action, bool checked)
{
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

void TMainFrm::createMenus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(u"MainMenu1"_s);
    setMenuBar(MainMenu1);

    QMenu* list = addSubmenu(this, nullptr, MainMenu1, "N1", u"Список"_s);
    N1 = list->menuAction();
    N6 = addItem(list, "N6", u"Новая организация ..."_s);
    N6->setShortcut(QKeySequence(Qt::Key_Insert));
    N38 = checkItem(addItem(list, "N38", u"Отбор ..."_s), false);
    N22 = addItem(list, "N22", u"Экспортировать"_s);
    N7 = addSeparator(list, "N7");
    N16 = addItem(list, "N16", u"Получить данные..."_s);
    N13 = addItem(list, "N13", u"Отправить данные..."_s);
    N17 = addSeparator(list, "N17");
    miBackup = addItem(list, "miBackup", u"Резервная копия ..."_s);
    N8 = addItem(list, "N8", u"Выход"_s);

    QMenu* view = addSubmenu(this, nullptr, MainMenu1, "N2", u"Вид"_s);
    N2 = view->menuAction();
    rt::setHelpContext(view, 1040);
    rt::setHelpContext(N2, 1040);
    N19 = checkItem(addItem(view, "N19", u"Отраслевой рубрикатор"_s), true);
    N37 = addSeparator(view, "N37");
    N9 = checkItem(addItem(view, "N9", u"Задолженники по передаче (Упр.)"_s), false);
    N24 = checkItem(addItem(view, "N24", u"Задолженники по описанию (Упр.)"_s), false);
    N44 = checkItem(addItem(view, "N44", u"Задолженники по передаче (ЛС)"_s), false);
    N45 = checkItem(addItem(view, "N45", u"Задолженники по описанию (ЛС)"_s), false);
    N42 = checkItem(addItem(view, "N42", u"Задолженники по номенклатуре"_s), false);
    N43 = checkItem(addItem(view, "N43", u"Задолженники по инстр. по делопр-ву"_s), false);
    QMenu* checks = addSubmenu(this, view, MainMenu1, "N35", u"Проверки"_s);
    N35 = checks->menuAction();
    N36 = checkItem(addItem(checks, "N36", u"Запланированы"_s), false);
    N41 = checkItem(addItem(checks, "N41", u"Не запланированы"_s), false);
    N30 = addSeparator(view, "N30");
    N31 = checkItem(addItem(view, "N31", u"Подробнее"_s), true);
    miChangeLog = addItem(view, "miChangeLog", u"Журнал изменений"_s);
    addSeparator(view, "miRefreshSeparator");
    miRefresh = addItem(view, "miRefresh", u"Обновить"_s);
    miRefresh->setShortcut(QKeySequence(Qt::Key_F5));

    QMenu* reports = addSubmenu(this, nullptr, MainMenu1, "N14", u"Отчеты"_s);
    N14 = reports->menuAction();
    N15 = addItem(reports, "N15", u"Сводный паспорт"_s);
    N18 = addItem(reports, "N18", u"Список по отраслям"_s);
    N23 = addItem(reports, "N23", u"Список утрат"_s);
    N40 = addItem(reports, "N40", u"Диаграммы"_s);

    QMenu* settings = addSubmenu(this, nullptr, MainMenu1, "N21", u"Настройка"_s);
    N21 = settings->menuAction();
    N25 = addItem(settings, "N25", u"Кураторы"_s);
    N27 = addItem(settings, "N27", u"Параметры"_s);

    QMenu* help = addSubmenu(this, nullptr, MainMenu1, "N3", u"Справка"_s);
    N3 = help->menuAction();
    N4 = addItem(help, "N4", u"Помощь"_s);
    N4->setShortcut(QKeySequence(Qt::Key_F1));
    rt::setHelpContext(N4, 1040);
    N5 = addItem(help, "N5", u"О программе"_s);

    // The shortcuts work wherever the focus is in the window.
    for (QAction* a : {N6, N4, miRefresh})
        a->setShortcutContext(Qt::WindowShortcut);
}

void TMainFrm::createPopupMenus()
{
    pmTree = new QMenu(this);
    pmTree->setObjectName(u"pmTree"_s);
    N10 = addItem(pmTree, "N10", u"Новая отрасль..."_s);
    N11 = addItem(pmTree, "N11", u"Новая подотрасль..."_s);
    N12 = addItem(pmTree, "N12", u"Удалить отрасль"_s);
    N26 = addItem(pmTree, "N26", u"Переименовать..."_s);
    N32 = addSeparator(pmTree, "N32");
    N33 = addItem(pmTree, "N33", u"Развернуть все"_s);
    N34 = addItem(pmTree, "N34", u"Свернуть все"_s);

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(u"pmGrid"_s);
    N20 = addItem(pmGrid, "N20", u"Карточка"_s);
    {
        QFont bold = font();
        bold.setBold(true);
        N20->setFont(bold);
    }
    pmGrid->setDefaultAction(N20);
    N28 = addItem(pmGrid, "N28", u"Запланировать проверку..."_s);
    N29 = addItem(pmGrid, "N29", u"Удалить"_s);
    N29->setShortcut(QKeySequence(Qt::Key_Delete));
    N39 = addItem(pmGrid, "N39", u"Показать полный список"_s);
    // Del deletes while the list has the focus (the search box keeps its own Del).
    MainGrid->addAction(N29);
    N29->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    // A menu's list is a window of its own and takes no font from the main
    // window: it reads in the window's font, as the menu bar does.
    for (QMenu* menu : findChildren<QMenu*>())
        menu->setFont(font());
}
