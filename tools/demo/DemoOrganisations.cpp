// The organisations of the demo register: names, former names and history,
// notes, and the terms and years of keeping and transferring their records.

#include "DemoInternal.h"

#include "data/CodeLists.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace admin::demodata::detail {

namespace {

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

} // namespace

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

} // namespace admin::demodata::detail
