#pragma once

#include "support/TestSupport.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace test {

// The help file the build made.
inline QString builtHelpFile()
{
    return QStringLiteral(TALVEN_HELP_FILE);
}

// A copy of the built help file in a folder of its own, far from the folder
// it was built in.
class MovedHelpFile {
public:
    MovedHelpFile()
    {
        EXPECT_TRUE(dir_.isValid());
        EXPECT_TRUE(QFile::copy(builtHelpFile(), path())) << builtHelpFile().toStdString();
    }
    QString path() const { return dir_.filePath(u"moved-help.chm"_s); }
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// The help context numbers the program uses and the topics they lead to.
struct ContextTopic {
    quint32 number;
    const char* topic;
    const char* title;
};
inline const ContextTopic ProgramContexts[] = {
    {1000, "/topics/start.htm", "Справка программы «Тальвен»"},
    {1030, "/topics/main-window.htm", "Главное окно"},
    {1040, "/topics/search.htm", "Поиск организаций и меню «Вид»"},
    {1050, "/topics/branch-tree.htm", "Отраслевой рубрикатор"},
    {1060, "/topics/storage-select.htm", "Отбор по условиям хранения"},
    {1070, "/topics/charts.htm", "Диаграммы"},
    {1090, "/topics/card.htm", "Карточка организации"},
    {1100, "/topics/card-archive.htm", "Вкладка «Архив организации»"},
    {1110, "/topics/card-documents.htm", "Вкладка «Документы»"},
    {1120, "/topics/card-events.htm", "Вкладка «Мероприятия»"},
    {1130, "/topics/card-history.htm", "Вкладка «История организации»"},
    {1140, "/topics/visors.htm", "Кураторы"},
    {1150, "/topics/setup.htm", "Параметры"},
    {1160, "/topics/address.htm", "Ввод адреса"},
    {1170, "/topics/backup.htm", "Резервная копия"},
    {1180, "/topics/branch-edit.htm", "Создание, переименование и удаление отраслей"},
    {1190, "/topics/delete-org.htm", "Удаление организации"},
    {1200, "/topics/grid-find.htm", "Поиск в списке"},
    {1210, "/topics/server.htm", "Реестр на сервере"},
    {1220, "/topics/change-log.htm", "Журнал изменений"},
    {1300, "/topics/exchange.htm", "Обмен данными с другими архивными системами"},
};

} // namespace test
