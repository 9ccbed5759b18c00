// The texts of the demo register's detail rows: losses, seminar topics and the
// recommendations after a check.

#include "DemoInternal.h"

using namespace Qt::Literals::StringLiterals;

namespace admin::demodata::detail {

const std::vector<QString>& lossCaptions()
{
    static const std::vector<QString> v{
        u"Приказы по основной деятельности"_s,
        u"Лицевые счета по заработной плате"_s,
        u"Личные дела уволенных работников"_s,
        u"Протоколы заседаний правления"_s,
        u"Годовые отчеты"_s,
        u"Приказы по личному составу"_s,
    };
    return v;
}

const std::vector<QString>& lossReasons()
{
    static const std::vector<QString> v{
        u"Пожар"_s,
        u"Затопление помещения"_s,
        u"Ненадлежащие условия хранения"_s,
        u"Хищение"_s,
        u"Ликвидация правопредшественника без передачи документов"_s,
    };
    return v;
}

const std::vector<QString>& lossActions()
{
    static const std::vector<QString> v{
        u"Составлен акт об утрате документов"_s,
        u"Организован розыск документов"_s,
        u"Частично восстановлены по копиям"_s,
        u"Направлено письмо в правоохранительные органы"_s,
    };
    return v;
}

const std::vector<QString>& seminarTopics()
{
    static const std::vector<QString> v{
        u"Составление номенклатуры дел"_s,
        u"Экспертиза ценности документов"_s,
        u"Подготовка описей дел постоянного хранения"_s,
        u"Организация работы ведомственного архива"_s,
        u"Сроки хранения документов по личному составу"_s,
        u"Хранение электронных документов"_s,
    };
    return v;
}

const std::vector<QString>& goodRecommendations()
{
    static const std::vector<QString> v{
        u"Продолжить работу по описанию документов"_s,
        u"Своевременно передавать документы на хранение"_s,
        u"Обновить номенклатуру дел"_s,
    };
    return v;
}

const std::vector<QString>& badRecommendations()
{
    static const std::vector<QString> v{
        u"Оборудовать архивное помещение охранной сигнализацией"_s,
        u"Провести экспертизу ценности документов и составить описи"_s,
        u"Разработать и утвердить инструкцию по делопроизводству"_s,
        u"Устранить протечки в помещении архива, установить металлические стеллажи"_s,
        u"Упорядочить документы по личному составу за прошлые годы"_s,
    };
    return v;
}

} // namespace admin::demodata::detail
