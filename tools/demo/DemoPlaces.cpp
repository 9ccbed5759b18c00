// The places of the demo register: towns and districts, streets and addresses.
// Their towns and districts are those of the address lists the package ships
// (templates/cities.dat, templates/regions.dat).

#include "DemoData.h"
#include "DemoInternal.h"

using namespace Qt::Literals::StringLiterals;

namespace admin::demodata::detail {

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

namespace {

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

} // namespace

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

} // namespace admin::demodata::detail
