#include "DemoData.h"

#include "data/CodeLists.h"

#include <QList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace admin::demodata {

namespace {

// splitmix64: small, fast and the same on every platform and library (the
// standard distributions are not), so a seed always gives the same register.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // 0 <= result < n (n > 0).
    int below(int n) { return int((next() >> 16) % std::uint64_t(n)); }
    // lo <= result <= hi.
    int between(int lo, int hi) { return hi <= lo ? lo : lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T> const T& pick(const std::vector<T>& v) { return v[size_t(below(int(v.size())))]; }

private:
    std::uint64_t state_;
};

struct SubBranch {
    QString title;
    int ownership;              // the usual form of ownership of its organisations
    std::vector<QString> names; // {n} number, {q} proper name, {t} town
};

struct Branch {
    QString title;
    std::vector<SubBranch> subs;
};

const std::vector<Branch>& classifier()
{
    static const std::vector<Branch> b{
        {u"Органы власти и управления"_s,
         {{u"Органы государственной власти края"_s,
           2,
           {u"Министерство образования и науки Пермского края"_s,
            u"Министерство здравоохранения Пермского края"_s, u"Министерство культуры Пермского края"_s,
            u"Министерство финансов Пермского края"_s,
            u"Министерство сельского хозяйства и продовольствия Пермского края"_s,
            u"Министерство социального развития Пермского края"_s,
            u"Министерство промышленности и торговли Пермского края"_s,
            u"Департамент имущественных отношений Пермского края"_s,
            u"Государственная жилищная инспекция Пермского края"_s}},
          {u"Территориальные органы федеральных ведомств"_s,
           1,
           {u"Межрайонная ИФНС России № {n} по Пермскому краю"_s,
            u"Управление Пенсионного фонда РФ в г. {t}"_s, u"Отдел МВД России по г. {t}"_s,
            u"Отдел судебных приставов по г. {t}"_s, u"Отдел записи актов гражданского состояния г. {t}"_s,
            u"Управление Федеральной службы государственной статистики по Пермскому краю"_s}},
          {u"Органы местного самоуправления"_s,
           3,
           {u"Администрация г. {t}"_s, u"Дума муниципального образования «{t}»"_s,
            u"Администрация муниципального образования «{t}»"_s,
            u"Управление образования администрации г. {t}"_s, u"Финансовое управление администрации г. {t}"_s,
            u"Контрольно-счетная палата г. {t}"_s}},
          {u"Избирательные комиссии"_s,
           2,
           {u"Территориальная избирательная комиссия г. {t}"_s,
            u"Избирательная комиссия муниципального образования «{t}»"_s}}}},
        {u"Промышленность"_s,
         {{u"Машиностроение"_s,
           4,
           {u"ОАО «Машиностроительный завод «{q}»"_s, u"АО «Научно-производственное объединение «{q}»"_s,
            u"ПАО «Завод «{q}»"_s, u"ООО «Ремонтно-механический завод № {n}»"_s}},
          {u"Металлургия"_s, 4, {u"ОАО «Металлургический завод «{q}»"_s, u"ЗАО «Литейный завод «{q}»"_s}},
          {u"Химическая промышленность"_s,
           4,
           {u"АО «Химический завод «{q}»"_s, u"ПАО «Минеральные удобрения «{q}»"_s,
            u"ООО «Лакокрасочный завод «{q}»"_s}},
          {u"Лесная и деревообрабатывающая промышленность"_s,
           4,
           {u"ООО «Леспромхоз «{q}»"_s, u"ОАО «Деревообрабатывающий комбинат «{q}»"_s,
            u"ЗАО «Целлюлозно-бумажный комбинат «{q}»"_s}},
          {u"Пищевая промышленность"_s,
           4,
           {u"ОАО «Молочный комбинат «{q}»"_s, u"ООО «Хлебозавод № {n}»"_s, u"АО «Мясокомбинат «{q}»"_s,
            u"ООО «Кондитерская фабрика «{q}»"_s}},
          {u"Легкая промышленность"_s,
           4,
           {u"ОАО «Швейная фабрика «{q}»"_s, u"ЗАО «Обувная фабрика «{q}»"_s}}}},
        {u"Сельское хозяйство"_s,
         {{u"Сельскохозяйственные предприятия"_s,
           4,
           {u"СПК «{q}»"_s, u"ООО «Агрофирма «{q}»"_s, u"СХПК «Колхоз «{q}»"_s, u"ЗАО «Племзавод «{q}»"_s}},
          {u"Ветеринарные учреждения"_s,
           2,
           {u"ГБУВК «Ветеринарная станция г. {t}»"_s, u"ГБУВК «Ветеринарная лаборатория г. {t}»"_s}},
          {u"Крестьянские (фермерские) хозяйства"_s, 4, {u"Крестьянское (фермерское) хозяйство «{q}»"_s}}}},
        {u"Транспорт и связь"_s,
         {{u"Железнодорожный транспорт"_s,
           1,
           {u"Железнодорожная станция {t}"_s, u"Локомотивное депо {t}"_s, u"Дистанция пути № {n}"_s}},
          {u"Автомобильный транспорт"_s,
           3,
           {u"МУП «Автоколонна № {n}»"_s, u"МУП «Пассажирское автотранспортное предприятие г. {t}»"_s,
            u"ООО «Автотранспортное предприятие «{q}»"_s}},
          {u"Связь"_s, 1, {u"Отделение почтовой связи г. {t}"_s, u"Узел электросвязи г. {t}"_s}}}},
        {u"Строительство"_s,
         {{u"Строительные организации"_s,
           4,
           {u"ООО «Строительное управление № {n}»"_s, u"ОАО «Строительный трест № {n}»"_s,
            u"ЗАО «Передвижная механизированная колонна № {n}»"_s}},
          {u"Проектные организации"_s,
           4,
           {u"ООО «Проектное бюро «{q}»"_s, u"ОАО «Проектный институт «{q}»"_s}}}},
        {u"Образование"_s,
         {{u"Общеобразовательные школы"_s,
           3,
           {u"МБОУ «Средняя общеобразовательная школа № {n}»"_s, u"МАОУ «Гимназия № {n}»"_s,
            u"МБОУ «Основная общеобразовательная школа № {n}»"_s, u"МАОУ «Лицей № {n}»"_s}},
          {u"Дошкольные учреждения"_s,
           3,
           {u"МБДОУ «Детский сад № {n}»"_s, u"МАДОУ «Детский сад № {n} «{q}»"_s,
            u"МБДОУ «Центр развития ребенка – детский сад № {n}»"_s}},
          {u"Профессиональное образование"_s,
           2,
           {u"ГБПОУ «Политехнический техникум г. {t}»"_s, u"ГБПОУ «Медицинский колледж г. {t}»"_s,
            u"ГБПОУ «Педагогический колледж № {n}»"_s, u"ГБПОУ «Профессиональное училище № {n}»"_s}},
          {u"Высшие учебные заведения"_s,
           1,
           {u"Филиал ФГБОУ ВО «Уральский государственный университет» в г. {t}"_s,
            u"Филиал ФГБОУ ВО «Государственный технический университет» в г. {t}"_s}},
          {u"Дополнительное образование"_s,
           3,
           {u"МБУ ДО «Детская школа искусств № {n}»"_s, u"МБУ ДО «Дом детского творчества «{q}»"_s,
            u"МАУ ДО «Детско-юношеская спортивная школа № {n}»"_s}}}},
        {u"Здравоохранение"_s,
         {{u"Больницы"_s,
           2,
           {u"ГБУЗ ПК «Городская клиническая больница № {n}»"_s,
            u"ГБУЗ ПК «Центральная районная больница г. {t}»"_s,
            u"ГБУЗ ПК «Городская детская больница № {n}»"_s}},
          {u"Поликлиники"_s,
           2,
           {u"ГБУЗ ПК «Городская поликлиника № {n}»"_s, u"ГАУЗ ПК «Стоматологическая поликлиника № {n}»"_s,
            u"ГБУЗ ПК «Детская поликлиника № {n}»"_s}},
          {u"Аптеки"_s, 4, {u"ООО «Аптека «{q}»"_s, u"ГУП «Фармация», аптека № {n}"_s}},
          {u"Санатории и профилактории"_s,
           4,
           {u"ООО «Санаторий «{q}»"_s, u"АО «Санаторий-профилакторий «{q}»"_s}}}},
        {u"Культура"_s,
         {{u"Библиотеки"_s,
           3,
           {u"МБУК «Централизованная библиотечная система г. {t}»"_s, u"МБУК «Библиотека № {n}»"_s}},
          {u"Музеи"_s, 3, {u"МБУК «Краеведческий музей г. {t}»"_s, u"ГКБУК «Художественная галерея «{q}»"_s}},
          {u"Клубные учреждения"_s,
           3,
           {u"МБУК «Дом культуры «{q}»"_s, u"МАУК «Культурно-досуговый центр г. {t}»"_s}},
          {u"Театры и концертные организации"_s,
           2,
           {u"ГКБУК «Драматический театр «{q}»"_s, u"МАУК «Концертный зал г. {t}»"_s}}}},
        {u"Финансы и торговля"_s,
         {{u"Банки"_s, 4, {u"АО «Коммерческий банк «{q}»"_s, u"Филиал АО «Банк «{q}» в г. {t}"_s}},
          {u"Торговля"_s,
           4,
           {u"ООО «Торговый дом «{q}»"_s, u"МУП «Центральный рынок г. {t}»"_s, u"ООО «Универмаг «{q}»"_s}},
          {u"Потребительская кооперация"_s,
           4,
           {u"Потребительское общество «{q}»"_s, u"Районное потребительское общество г. {t}"_s}}}},
        {u"Социальная защита"_s,
         {{u"Органы социальной защиты"_s,
           2,
           {u"Территориальное управление Министерства социального развития по г. {t}"_s}},
          {u"Стационарные учреждения"_s,
           2,
           {u"ГБУ ПК «Дом-интернат для престарелых и инвалидов г. {t}»"_s,
            u"ГБУ ПК «Психоневрологический интернат «{q}»"_s}},
          {u"Центры занятости"_s, 2, {u"ГКУ «Центр занятости населения г. {t}»"_s}}}},
        {u"Жилищно-коммунальное хозяйство"_s,
         {{u"Водоснабжение и водоотведение"_s, 3, {u"МУП «Водоканал г. {t}»"_s}},
          {u"Теплоснабжение"_s, 3, {u"МУП «Теплоэнерго г. {t}»"_s, u"ООО «Котельная № {n}»"_s}},
          {u"Управляющие компании"_s, 4, {u"ООО «Управляющая компания «{q}»"_s, u"ТСЖ «{q}»"_s}}}},
    };
    return b;
}

const std::vector<QString>& properNames()
{
    static const std::vector<QString> v{
        u"Прогресс"_s, u"Восход"_s,  u"Искра"_s,    u"Рассвет"_s, u"Заря"_s,    u"Урал"_s,      u"Кама"_s,
        u"Звезда"_s,   u"Темп"_s,    u"Маяк"_s,     u"Сигнал"_s,  u"Энергия"_s, u"Гранит"_s,    u"Нива"_s,
        u"Родина"_s,   u"Победа"_s,  u"Факел"_s,    u"Радуга"_s,  u"Сокол"_s,   u"Берёзка"_s,   u"Колос"_s,
        u"Союз"_s,     u"Импульс"_s, u"Меридиан"_s, u"Полюс"_s,   u"Дружба"_s,  u"Северянка"_s, u"Алмаз"_s,
    };
    return v;
}

struct Place {
    QString town;
    QString district; // empty for a town of regional rank
    int postcode;
};

const std::vector<Place>& places()
{
    static const std::vector<Place> v{
        {u"Пермь"_s, {}, 614000},
        {u"Березники"_s, {}, 618400},
        {u"Соликамск"_s, {}, 618540},
        {u"Чайковский"_s, {}, 617760},
        {u"Кунгур"_s, {}, 617470},
        {u"Лысьва"_s, {}, 618900},
        {u"Краснокамск"_s, {}, 617060},
        {u"Чусовой"_s, {}, 618200},
        {u"Добрянка"_s, {}, 618740},
        {u"Губаха"_s, {}, 618250},
        {u"Кудымкар"_s, {}, 619000},
        {u"Верещагино"_s, u"Верещагинский район"_s, 617120},
        {u"Нытва"_s, u"Нытвенский район"_s, 617000},
        {u"Оса"_s, u"Осинский район"_s, 618120},
        {u"Очёр"_s, u"Очёрский район"_s, 617140},
        {u"Оханск"_s, u"Оханский район"_s, 618100},
        {u"Чердынь"_s, u"Чердынский район"_s, 618600},
        {u"Красновишерск"_s, u"Красновишерский район"_s, 618590},
        {u"Чернушка"_s, u"Чернушинский район"_s, 617830},
        {u"Барда"_s, u"Бардымский район"_s, 618150},
        {u"Орда"_s, u"Ординский район"_s, 617500},
        {u"Суксун"_s, u"Суксунский район"_s, 617560},
        {u"Куеда"_s, u"Куединский район"_s, 617700},
        {u"Уинское"_s, u"Уинский район"_s, 617520},
        {u"Елово"_s, u"Еловский район"_s, 618170},
        {u"Ильинский"_s, u"Ильинский район"_s, 617020},
        {u"Карагай"_s, u"Карагайский район"_s, 617210},
        {u"Сива"_s, u"Сивинский район"_s, 617240},
        {u"Юсьва"_s, u"Юсьвинский район"_s, 619170},
        {u"Юрла"_s, u"Юрлинский район"_s, 619200},
        {u"Гайны"_s, u"Гайнский район"_s, 619650},
        {u"Кочёво"_s, u"Кочёвский район"_s, 619320},
        {u"Большая Соснова"_s, u"Большесосновский район"_s, 617080},
        {u"Кишерть"_s, u"Кишертский район"_s, 617600},
        {u"Берёзовка"_s, u"Берёзовский район"_s, 617570},
        {u"Кукуштан"_s, u"Пермский район"_s, 614520},
    };
    return v;
}

const std::vector<QString>& streets()
{
    static const std::vector<QString> v{
        u"Ленина"_s,       u"Мира"_s,     u"Советская"_s,    u"Комсомольская"_s, u"Пушкина"_s,
        u"Гагарина"_s,     u"Кирова"_s,   u"Луначарского"_s, u"Свердлова"_s,     u"Крупской"_s,
        u"Молодёжная"_s,   u"Садовая"_s,  u"Заводская"_s,    u"Центральная"_s,   u"Октябрьская"_s,
        u"Первомайская"_s, u"Школьная"_s, u"Набережная"_s,
    };
    return v;
}

// Surnames in their masculine form; the feminine form is derived.
const std::vector<QString>& surnames()
{
    static const std::vector<QString> v{
        u"Иванов"_s,     u"Петров"_s,    u"Сидоров"_s,  u"Кузнецов"_s, u"Смирнов"_s,   u"Попов"_s,
        u"Васильев"_s,   u"Соколов"_s,   u"Михайлов"_s, u"Новиков"_s,  u"Фёдоров"_s,   u"Морозов"_s,
        u"Волков"_s,     u"Алексеев"_s,  u"Лебедев"_s,  u"Семёнов"_s,  u"Егоров"_s,    u"Павлов"_s,
        u"Козлов"_s,     u"Степанов"_s,  u"Николаев"_s, u"Орлов"_s,    u"Андреев"_s,   u"Макаров"_s,
        u"Никитин"_s,    u"Захаров"_s,   u"Зайцев"_s,   u"Соловьёв"_s, u"Борисов"_s,   u"Яковлев"_s,
        u"Григорьев"_s,  u"Романов"_s,   u"Воробьёв"_s, u"Сергеев"_s,  u"Кудрявцев"_s, u"Баранов"_s,
        u"Куликов"_s,    u"Осипов"_s,    u"Беляев"_s,   u"Тарасов"_s,  u"Белов"_s,     u"Комаров"_s,
        u"Калинин"_s,    u"Ильин"_s,     u"Щербаков"_s, u"Шилов"_s,    u"Пестов"_s,    u"Зуев"_s,
        u"Ершов"_s,      u"Мальцев"_s,   u"Вершинин"_s, u"Боталов"_s,  u"Чащин"_s,     u"Мехоношин"_s,
        u"Ковальский"_s, u"Полянский"_s,
    };
    return v;
}

const std::vector<QString>& maleNames()
{
    static const std::vector<QString> v{u"Александр"_s, u"Сергей"_s,  u"Владимир"_s, u"Андрей"_s,
                                        u"Алексей"_s,   u"Николай"_s, u"Михаил"_s,   u"Дмитрий"_s,
                                        u"Юрий"_s,      u"Виктор"_s,  u"Игорь"_s,    u"Олег"_s,
                                        u"Евгений"_s,   u"Павел"_s,   u"Анатолий"_s, u"Геннадий"_s};
    return v;
}

const std::vector<QString>& femaleNames()
{
    static const std::vector<QString> v{u"Елена"_s,  u"Ольга"_s,    u"Татьяна"_s,   u"Наталья"_s,
                                        u"Ирина"_s,  u"Светлана"_s, u"Людмила"_s,   u"Галина"_s,
                                        u"Марина"_s, u"Надежда"_s,  u"Любовь"_s,    u"Валентина"_s,
                                        u"Нина"_s,   u"Анна"_s,     u"Екатерина"_s, u"Вера"_s};
    return v;
}

// Patronymics: masculine and feminine form.
const std::vector<std::array<QString, 2>>& patronymics()
{
    static const std::vector<std::array<QString, 2>> v{
        {u"Александрович"_s, u"Александровна"_s},
        {u"Сергеевич"_s, u"Сергеевна"_s},
        {u"Владимирович"_s, u"Владимировна"_s},
        {u"Николаевич"_s, u"Николаевна"_s},
        {u"Иванович"_s, u"Ивановна"_s},
        {u"Петрович"_s, u"Петровна"_s},
        {u"Михайлович"_s, u"Михайловна"_s},
        {u"Викторович"_s, u"Викторовна"_s},
        {u"Юрьевич"_s, u"Юрьевна"_s},
        {u"Анатольевич"_s, u"Анатольевна"_s},
        {u"Васильевич"_s, u"Васильевна"_s},
        {u"Геннадьевич"_s, u"Геннадьевна"_s},
    };
    return v;
}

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

struct SupervisorDef {
    QString name;
    QString position;
};

const std::vector<SupervisorDef>& supervisorDefs()
{
    static const std::vector<SupervisorDef> v{
        {u"Агафонова Марина Викторовна"_s, u"Главный специалист"_s},
        {u"Беляева Ольга Николаевна"_s, u"Ведущий специалист"_s},
        {u"Вершинина Галина Петровна"_s, u"Ведущий специалист"_s},
        {u"Зуева Наталья Сергеевна"_s, u"Специалист 1-ой категории"_s},
        {u"Ильина Светлана Юрьевна"_s, u"Главный специалист"_s},
        {u"Кудрявцев Андрей Михайлович"_s, u"Ведущий специалист"_s},
        {u"Мальцева Ирина Александровна"_s, u"Специалист 1-ой категории"_s},
        {u"Тарасова Елена Васильевна"_s, u"Специалист 1-ой категории"_s},
    };
    return v;
}

// Document kinds: bit of organisations.doctypes and the documents.doctype
// code for the same kind (the two numberings differ for photo and sound).
constexpr std::array<std::array<int, 2>, 10> KindCodes{{
    {0, 1},  // управл.
    {1, 2},  // л/с
    {2, 3},  // кино
    {3, 5},  // фоно
    {4, 4},  // фото
    {5, 6},  // видео
    {6, 7},  // НТД
    {7, 8},  // МЧД
    {8, 9},  // м-ф подл.
    {9, 10}, // другие
}};

QVariant yearOrNull(int year)
{
    return year > 0 ? QVariant(year) : QVariant();
}

QString personName(Rng& rng, bool female)
{
    QString s = rng.pick(surnames());
    if (female)
        s = s.endsWith(u"ский"_s) ? s.chopped(2) + u"ая"_s : s + u'а';
    return s + u' ' + rng.pick(female ? femaleNames() : maleNames()) + u' ' +
           rng.pick(patronymics())[female ? 1 : 0];
}

// "ул. Мира, д. 1, Тверь, Тверская область, 170000": street, town, district
// when there is one, region, postcode, as the card's address dialog writes it.
QString address(Rng& rng, const Place& place)
{
    QString s = u"ул. %1, д. %2, %3, "_s.arg(rng.pick(streets())).arg(rng.between(1, 120)).arg(place.town);
    if (!place.district.isEmpty())
        s += place.district + u", "_s;
    return s + u"Пермский край, "_s + QString::number(place.postcode + rng.below(10));
}

// Towns of regional rank: the only places a name "... г. <town>" may name.
const std::vector<Place>& towns()
{
    static const std::vector<Place> v = [] {
        std::vector<Place> t;
        for (const Place& p : places()) {
            if (p.district.isEmpty())
                t.push_back(p);
        }
        return t;
    }();
    return v;
}

QString organisationName(Rng& rng, QString s, const Place& place)
{
    s.replace(u"{n}"_s, QString::number(rng.between(1, 150)));
    s.replace(u"{q}"_s, rng.pick(properNames()));
    s.replace(u"{t}"_s, place.town);
    // Nested quotes close together: «Завод «Прогресс»».
    const qsizetype opened = s.count(u'«');
    const qsizetype closed = s.count(u'»');
    if (opened > closed)
        s += QString(opened - closed, u'»');
    return s;
}

// The legal-form prefixes an organisation had before its current one.
QString formerPrefix(const QString& prefix)
{
    static const QList<std::array<QString, 2>> map{
        {u"МБОУ"_s, u"МОУ"_s},       {u"МАОУ"_s, u"МОУ"_s},      {u"МБДОУ"_s, u"МДОУ"_s},
        {u"МАДОУ"_s, u"МДОУ"_s},     {u"ГБПОУ"_s, u"ГОУ СПО"_s}, {u"МБУ ДО"_s, u"МОУ ДОД"_s},
        {u"МАУ ДО"_s, u"МОУ ДОД"_s}, {u"ГБУЗ ПК"_s, u"МУЗ"_s},   {u"ГАУЗ ПК"_s, u"МУЗ"_s},
        {u"МБУК"_s, u"МУК"_s},       {u"МАУК"_s, u"МУК"_s},      {u"ГКБУК"_s, u"ГУК"_s},
        {u"ПАО"_s, u"ОАО"_s},        {u"АО"_s, u"ЗАО"_s},        {u"ООО"_s, u"ТОО"_s},
        {u"ОАО"_s, u"ГП"_s},         {u"СПК"_s, u"Колхоз"_s},    {u"ГБУ ПК"_s, u"ГУ"_s},
        {u"ГБУВК"_s, u"ГУ"_s},       {u"ГКУ"_s, u"ГУ"_s},
    };
    for (const auto& [now, before] : map) {
        if (prefix == now)
            return before;
    }
    return {};
}

struct History {
    struct Name {
        QString fullname;
        int from;
        int to;
    };
    QList<Name> names;
    QString note;
};

// Former names of an organisation founded in the given year (0 = unknown) and
// a historical note that tells the same story.
History history(Rng& rng, const QString& shortname, int founded, int year)
{
    History h;
    const qsizetype quote = shortname.indexOf(u'«');
    if (quote > 0 && shortname.endsWith(u'»') && founded > 0 && rng.chance(45)) {
        const QString prefix = shortname.left(quote).trimmed();
        const QString inner = shortname.mid(quote + 1, shortname.size() - quote - 2);
        const QString before = formerPrefix(prefix);
        int from = founded;
        if (founded < 1988 && rng.chance(60)) {
            const int to = rng.between(1991, 1996);
            h.names.push_back({inner, from, to});
            from = to;
        }
        if (!before.isEmpty() && from < year - 3) {
            const int to = rng.between(from + 1, year - 2);
            h.names.push_back({before + u" «"_s + inner + u'»', from, to});
            from = to;
        }
        if (!h.names.isEmpty()) {
            h.note = u"Образовано в %1 г. под наименованием %2."_s.arg(founded).arg(h.names.first().fullname);
            for (qsizetype i = 1; i < h.names.size(); ++i)
                h.note += u"\nВ %1 г. переименовано в %2."_s.arg(h.names[i].from).arg(h.names[i].fullname);
            h.note += u"\nС %1 г. — %2."_s.arg(from).arg(shortname);
            return h;
        }
    }
    if (founded > 0 && rng.chance(50))
        h.note = u"Образовано в %1 г.\nВедомственный архив создан в %2 г."_s.arg(founded).arg(
            rng.between(std::max(founded, 1950), year - 1));
    return h;
}

QString phoneNotes(Rng& rng)
{
    QString s =
        u"Тел. (342) %1-%2-%3"_s.arg(rng.between(200, 299)).arg(rng.between(10, 99)).arg(rng.between(10, 99));
    if (rng.chance(50)) {
        QString inn = u"59"_s;
        for (int i = 0; i < 8; ++i)
            inn += QChar(u'0' + rng.below(10));
        s += u"\nИНН "_s + inn;
    }
    if (rng.chance(25)) {
        QString account = u"40702810"_s;
        for (int i = 0; i < 12; ++i)
            account += QChar(u'0' + rng.below(10));
        s += u"\nр/с "_s + account;
    }
    return s;
}

// Term of keeping records before transfer, following the form of ownership.
int storeYears(Rng& rng, int ownership)
{
    if (ownership != 4)
        return codes::defaultStoreYears(ownership);
    const int roll = rng.below(100);
    if (roll < 70)
        return 3;
    if (roll < 85)
        return rng.chance(50) ? 5 : 10;
    return codes::StoreUntilLiquidation;
}

const QString OrgColumns[] = {
    u"branch"_s,
    u"subbranch"_s,
    u"num"_s,
    u"code"_s,
    u"shortname"_s,
    u"address"_s,
    u"date_of_origin"_s,
    u"ownership"_s,
    u"profile"_s,
    u"form_recieve"_s,
    u"director"_s,
    u"vicedirector"_s,
    u"arch_responsible"_s,
    u"notes"_s,
    u"doctypes"_s,
    u"kurator_id"_s,
    u"nextcheck"_s,
    u"arch_address"_s,
    u"arch_area"_s,
    u"arch_fondcount"_s,
    u"arch_workload"_s,
    u"arch_staff"_s,
    u"date_regulation"_s,
    u"date_komission"_s,
    u"date_instruction"_s,
    u"date_nomenclature"_s,
    u"date_description"_s,
    u"year_description_ls"_s,
    u"date_movement"_s,
    u"year_transfer_ls"_s,
    u"store_years"_s,
    u"storage"_s,
    u"heating"_s,
    u"stellage"_s,
    u"boards"_s,
    u"fire_signals"_s,
    u"intr_signals"_s,
    u"reading_hall"_s,
    u"th_regime"_s,
    u"hist_refer"_s,
};
constexpr int OrgColumnCount = int(std::size(OrgColumns));

QString insertSql(const QString& table, const QStringList& columns)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << u"?%1"_s.arg(i + 1);
    QStringList quoted;
    for (const QString& c : columns)
        quoted << u'"' + c + u'"';
    return u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table, quoted.join(u", "_s), marks.join(u", "_s));
}

void run(rt::Statement& st, const QVariantList& values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        st.bind(int(i + 1), values[i]);
    st.exec();
    st.reset();
}

struct SubRef {
    int branchId;
    int branchCode;
    int subId;
    int subCode;
    const SubBranch* def;
    int lastNum = 0;
};

struct Check {
    int type;
    QDate date;
    QVariant result;
    QVariant due;
    QString recommendation;
};

// A transfer year for a term of s years: most organisations are in order
// (transferred up to Y - 1 - s or later), some are behind. 0 = nothing yet.
int transferYear(Rng& rng, int year, int start, int store, bool debtor)
{
    if (store == codes::StoreUntilLiquidation)
        return rng.chance(40) ? rng.between(start, std::max(start, year - 20)) : 0;
    const int due = year - 1 - store; // transferred up to this year at least
    if (start > due)
        return 0;
    if (debtor) {
        const int earliest = std::max(start, due - 12);
        return earliest > due - 1 ? 0 : rng.between(earliest, due - 1);
    }
    return std::min(year - 1, rng.between(due, due + 2));
}

} // namespace

QStringList cities()
{
    QStringList l;
    for (const Place& p : places())
        l << p.town;
    return l;
}

QStringList districts()
{
    QStringList l;
    for (const Place& p : places()) {
        if (!p.district.isEmpty() && !l.contains(p.district))
            l << p.district;
    }
    return l;
}

Counts fill(rt::Connection& db, const Options& options)
{
    Rng rng(options.seed);
    Counts counts;
    const QDate today = options.today;
    const int year = today.year();

    rt::Transaction tx(db);

    // Supervisors.
    std::vector<int> visorIds;
    std::vector<QString> visorNames;
    {
        rt::Statement st = db.prepare(insertSql(u"supervisors"_s, {u"name"_s, u"position"_s}));
        for (const SupervisorDef& s : supervisorDefs()) {
            run(st, {s.name, s.position});
            visorIds.push_back(int(db.lastInsertRowId()));
            visorNames.push_back(s.name);
            ++counts.supervisors;
        }
    }

    // Branches and their sub-branches, coded 1, 2, ... among their siblings.
    std::vector<SubRef> subs;
    {
        rt::Statement st = db.prepare(insertSql(u"branches"_s, {u"title"_s, u"code"_s, u"parent_id"_s}));
        int branchCode = 0;
        for (const Branch& b : classifier()) {
            run(st, {b.title, ++branchCode, 0});
            const int branchId = int(db.lastInsertRowId());
            ++counts.branches;
            int subCode = 0;
            for (const SubBranch& s : b.subs) {
                run(st, {s.title, ++subCode, branchId});
                subs.push_back({branchId, branchCode, int(db.lastInsertRowId()), subCode, &s});
                ++counts.subBranches;
            }
        }
    }

    QStringList orgColumns;
    for (const QString& c : OrgColumns)
        orgColumns << c;
    rt::Statement insOrg = db.prepare(insertSql(u"organisations"_s, orgColumns));
    rt::Statement insDoc = db.prepare(insertSql(
        u"documents"_s, {u"org_id"_s, u"doctype"_s, u"total"_s, u"date_s"_s, u"date_e"_s, u"epmk_total"_s,
                         u"epmk_date_s"_s, u"epmk_date_e"_s, u"stored_overdue"_s, u"units_per_year"_s}));
    rt::Statement insLoss =
        db.prepare(insertSql(u"losses"_s, {u"org_id"_s, u"count"_s, u"date1"_s, u"date2"_s, u"caption"_s,
                                           u"reason"_s, u"action"_s}));
    rt::Statement insCheck =
        db.prepare(insertSql(u"events"_s, {u"org_id"_s, u"type"_s, u"date"_s, u"result"_s, u"due"_s,
                                           u"executive"_s, u"recommendation"_s}));
    rt::Statement insSeminar =
        db.prepare(insertSql(u"seminars"_s, {u"org_id"_s, u"date"_s, u"topic"_s, u"person"_s}));
    rt::Statement insName =
        db.prepare(insertSql(u"names"_s, {u"org_id"_s, u"fullname"_s, u"date_s"_s, u"date_e"_s}));

    // Sub-branches get organisations unevenly: schools and administrations
    // are many, theatres few.
    std::vector<int> weights;
    int totalWeight = 0;
    for (size_t i = 0; i < subs.size(); ++i) {
        weights.push_back(1 + rng.below(6) + int(subs[i].def->names.size()));
        totalWeight += weights.back();
    }

    QVariantList v;
    v.reserve(OrgColumnCount);
    const QDate earliestCheck = today.addYears(-10);
    const qint64 checkSpan = earliestCheck.daysTo(today) - 1;

    for (int n = 0; n < options.organisations; ++n) {
        int pickWeight = rng.below(totalWeight);
        size_t si = 0;
        while (pickWeight >= weights[si])
            pickWeight -= weights[si++];
        SubRef& sub = subs[si];
        const int num = ++sub.lastNum;
        const QString code = u"%1.%2-%3"_s.arg(sub.branchCode, 2, 10, QChar(u'0'))
                                 .arg(sub.subCode, 2, 10, QChar(u'0'))
                                 .arg(num);

        const QString& pattern = rng.pick(sub.def->names);
        const Place& place = rng.pick(pattern.contains(u"г. {t}"_s) ? towns() : places());
        const QString shortname = organisationName(rng, pattern, place);
        int ownership = sub.def->ownership;
        if (rng.chance(8))
            ownership = rng.between(1, 4);
        const int store = storeYears(rng, ownership);

        int profile = ownership == 1 ? (rng.chance(30) ? 1 : 2) : ownership == 2 ? 2 : 3;
        if (ownership == 4)
            profile = rng.chance(60) ? 3 : rng.chance(75) ? 2 : 5;
        if (rng.chance(5))
            profile = 4;

        // Founded between 1920 and three years ago; older ones more often.
        QDate origin;
        if (!rng.chance(8)) {
            const int y = rng.chance(60) ? rng.between(1920, 1990) : rng.between(1991, year - 3);
            origin = QDate(y, rng.between(1, 12), rng.between(1, 28));
        }
        const int founded = origin.isValid() ? origin.year() : 0;
        const int start = founded > 0 ? founded : rng.between(1950, year - 5);

        int doctypes = rng.chance(8) ? 1 : 3;
        for (int bit = 2; bit <= 9; ++bit) {
            if (rng.chance(bit == 6 ? 12 : 5))
                doctypes |= 1 << bit;
        }

        const bool transferDebtor = rng.chance(22);
        const int movement = transferYear(rng, year, start, store, transferDebtor);
        const int transferLs = (doctypes & 2) ? transferYear(rng, year, start, store,
                                                             transferDebtor ? rng.chance(60) : rng.chance(10))
                                              : 0;
        auto describedYear = [&](int debtorPercent) {
            if (start > year - 3 || rng.chance(5))
                return 0;
            if (rng.chance(debtorPercent))
                return std::max(start, year - 4 - rng.below(10));
            return year - 1 - rng.below(3);
        };
        const int description = describedYear(25);
        const int descriptionLs = (doctypes & 2) ? describedYear(20) : 0;
        auto approvalYear = [&](int emptyPercent, int oldPercent) {
            if (rng.chance(emptyPercent))
                return 0;
            const int y =
                rng.chance(oldPercent) ? rng.between(year - 15, year - 5) : rng.between(year - 4, year);
            return std::max(y, start);
        };
        const int nomenclature = approvalYear(15, 25);
        const int instruction = approvalYear(20, 30);
        const int regulation = approvalYear(25, 30);
        const int komission = approvalYear(25, 30);

        // Checks: past ones have a result; a planned one lies ahead and has none.
        QList<Check> checks;
        const int pastChecks = std::array{0, 0, 0, 1, 1, 1, 1, 2, 2, 3}[size_t(rng.below(10))];
        for (int c = 0; c < pastChecks; ++c) {
            Check ch;
            ch.type = rng.between(1, 3);
            ch.date = earliestCheck.addDays(rng.below(int(checkSpan)));
            const bool good = rng.chance(80);
            ch.result = good ? 1 : 2;
            if (!good)
                ch.due = ch.date.addMonths(rng.between(3, 6)).toString(u"dd.MM.yyyy"_s);
            if (!good || rng.chance(40))
                ch.recommendation = rng.pick(good ? goodRecommendations() : badRecommendations());
            checks.push_back(ch);
        }
        if (rng.chance(10)) {
            Check planned;
            planned.type = rng.between(1, 3);
            planned.date = today.addDays(rng.between(1, 365));
            checks.push_back(planned);
        }
        QDate nextcheck;
        for (const Check& ch : checks) {
            if (!ch.result.isNull() && (!nextcheck.isValid() || nextcheck < ch.date))
                nextcheck = ch.date;
        }

        const size_t visor = size_t(rng.below(int(visorIds.size())));
        const QString orgAddress = address(rng, place);
        const int storage = std::array{0, 0, 1, 1, 1, 2, 2, 3, 4, 5, 6, 6, 6, 8, 9}[size_t(rng.below(15))];
        const bool room = storage > 0;
        const History hist = history(rng, shortname, founded, year);
        const int formReceive = std::array{0, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3}[size_t(rng.below(11))];

        v.clear();
        v << sub.branchId << sub.subId << num << code << shortname << orgAddress
          << (origin.isValid() ? QVariant(origin) : QVariant()) << ownership << profile
          << (formReceive > 0 ? QVariant(formReceive) : QVariant()) << personName(rng, rng.chance(40))
          << (rng.chance(50) ? QVariant(personName(rng, rng.chance(50))) : QVariant())
          << (rng.chance(85) ? QVariant(personName(rng, rng.chance(85))) : QVariant())
          << (rng.chance(50) ? QVariant(phoneNotes(rng)) : QVariant()) << doctypes << visorIds[visor]
          << (nextcheck.isValid() ? QVariant(nextcheck) : QVariant());
        const int archAddressKind = rng.below(10);
        v << (archAddressKind < 7   ? QVariant(orgAddress)
              : archAddressKind < 9 ? QVariant(address(rng, place))
                                    : QVariant());
        v << (room ? QVariant(rng.between(60, 800) / 10.0) : QVariant())
          << (rng.chance(85) ? 1 : rng.between(2, 3))
          << (room ? QVariant(10 * rng.between(1, 10)) : QVariant())
          << std::array{0, 0, 1, 1, 1, 1, 2, 3}[size_t(rng.below(8))] << yearOrNull(regulation)
          << yearOrNull(komission) << yearOrNull(instruction) << yearOrNull(nomenclature)
          << yearOrNull(description) << yearOrNull(descriptionLs) << yearOrNull(movement)
          << yearOrNull(transferLs) << store << storage
          << (room ? QVariant(std::array{0, 1, 1, 1, 1, 1, 1, 2, 2}[size_t(rng.below(9))]) : QVariant())
          << (room ? QVariant(rng.between(1, 3)) : QVariant()) << rng.between(0, 3) << int(rng.chance(70))
          << int(rng.chance(50)) << int(rng.chance(15)) << int(rng.chance(room ? 45 : 5))
          << (hist.note.isEmpty() ? QVariant() : QVariant(hist.note));
        run(insOrg, v);
        const qlonglong orgId = db.lastInsertRowId();
        ++counts.organisations;

        // Documents, one row per kind the organisation produces (most kinds).
        const int unitsPerYear = rng.between(5, 60);
        for (const auto& [bit, doctype] : KindCodes) {
            if (!(doctypes & (1 << bit)) || (bit > 1 && rng.chance(30)))
                continue;
            const int perYear = bit <= 1 ? unitsPerYear / (bit + 1) + 1 : rng.between(1, 10);
            const int first = std::max(start, 1930);
            const int last = year - 1;
            const int total = perYear * std::max(1, last - first + 1);
            const int described = bit == 1 ? descriptionLs : description;
            const int epmkTotal = described > 0 ? total * rng.between(40, 100) / 100 : 0;
            const int moved = bit == 1 ? transferLs : movement;
            const int overdue =
                (store != codes::StoreUntilLiquidation && moved > 0 && moved < year - 1 - store)
                    ? perYear * (year - 1 - store - moved)
                    : 0;
            run(insDoc,
                {orgId, doctype, total, first, last, epmkTotal, epmkTotal > 0 ? QVariant(first) : QVariant(),
                 epmkTotal > 0 ? QVariant(std::max(first, described)) : QVariant(), overdue, perYear});
            ++counts.documents;
        }
        // Municipal administrations keep household books.
        if (ownership == 3 && sub.def->title == u"Органы местного самоуправления"_s && rng.chance(40)) {
            const int total = rng.between(20, 400);
            run(insDoc, {orgId, 11, total, std::max(start, 1950), year - 1, total, std::max(start, 1950),
                         year - 1 - rng.below(5), 0, rng.between(1, 20)});
            ++counts.documents;
        }

        if (rng.chance(6)) {
            for (int l = rng.between(1, 2); l > 0; --l) {
                const int from = rng.between(start, std::max(start, year - 2));
                const int to = std::min(year - 1, from + rng.below(10));
                run(insLoss, {orgId, rng.between(1, 40), QString::number(from), QString::number(to),
                              rng.pick(lossCaptions()), rng.pick(lossReasons()), rng.pick(lossActions())});
                ++counts.losses;
            }
        }

        for (const Check& ch : checks) {
            run(insCheck, {orgId, ch.type, ch.date, ch.result, ch.due, visorNames[visor],
                           ch.recommendation.isEmpty() ? QVariant() : QVariant(ch.recommendation)});
            ++counts.checks;
        }

        if (rng.chance(20)) {
            for (int s = rng.between(1, 2); s > 0; --s) {
                const QDate d = earliestCheck.addDays(rng.below(int(checkSpan)));
                run(insSeminar,
                    {orgId, d.toString(u"dd.MM.yyyy"_s), rng.pick(seminarTopics()), rng.pick(visorNames)});
                ++counts.seminars;
            }
        }

        for (const History::Name& name : hist.names) {
            run(insName, {orgId, name.fullname, QString::number(name.from), QString::number(name.to)});
            ++counts.renamings;
        }
    }

    tx.commit();
    return counts;
}

} // namespace admin::demodata
