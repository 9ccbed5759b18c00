// The people of the demo register: names of directors and archivists, and the
// archive's supervisors.

#include "DemoInternal.h"

using namespace Qt::Literals::StringLiterals;

namespace admin::demodata::detail {

namespace {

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

} // namespace

QString personName(Rng& rng, bool female)
{
    QString s = rng.pick(surnames());
    if (female)
        s = s.endsWith(u"ский"_s) ? s.chopped(2) + u"ая"_s : s + u'а';
    return s + u' ' + rng.pick(female ? femaleNames() : maleNames()) + u' ' +
           rng.pick(patronymics())[female ? 1 : 0];
}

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

} // namespace admin::demodata::detail
