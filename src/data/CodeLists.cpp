#include "data/CodeLists.h"

using namespace Qt::Literals::StringLiterals;

namespace codes {

const List& ownership()
{
    static const List l{{1, u"Гос. федеральная"_s},
                        {2, u"Гос. субъекта федерации"_s},
                        {3, u"Муниципальная"_s},
                        {4, u"Негосударственная"_s}};
    return l;
}

const List& profile()
{
    static const List l{{1, u"Федеральный архив"_s},
                        {2, u"Государственный архив"_s},
                        {3, u"Городской (районный) архив"_s},
                        {4, u"Объединенный ведомственный архив"_s},
                        {5, u"Архив по личному составу"_s}};
    return l;
}

const List& formReceive()
{
    static const List l{{1, u"1. Полная"_s}, {2, u"2.1 Повидовая"_s}, {3, u"2.2 Групповая"_s}};
    return l;
}

const List& storage()
{
    // The card's storage codes skip 7; "Сырое-светлое" has no code of its own
    // in the old lists and is stored as 10.
    static const List l{{0, u"Нет"_s},           {1, u"Есть"_s},         {2, u"Сухое"_s},
                        {3, u"Темное"_s},        {4, u"Сырое"_s},        {5, u"Светлое"_s},
                        {6, u"Сухое-темное"_s},  {8, u"Сырое-темное"_s}, {9, u"Сухое-светлое"_s},
                        {10, u"Сырое-светлое"_s}};
    return l;
}

const List& heating()
{
    static const List l{{0, u"Отсутствует"_s}, {1, u"Центральное"_s}, {2, u"Печное"_s}};
    return l;
}

const List& shelving()
{
    static const List l{{1, u"Деревянные"_s}, {2, u"Металлические"_s}, {3, u"Комбинированные"_s}};
    return l;
}

const List& cabinets()
{
    static const List l{{0, u"Отсутствуют"_s},
                        {1, u"Деревянные"_s},
                        {2, u"Металлические"_s},
                        {3, u"Дерев. и металлические"_s}};
    return l;
}

const List& documentType()
{
    static const List l{{1, u"упр."_s},          {2, u"л/с"_s},         {3, u"кино"_s},
                        {4, u"фото"_s},          {5, u"фоно"_s},        {6, u"видео"_s},
                        {7, u"НТД"_s},           {8, u"МЧД"_s},         {9, u"м/ф подл."_s},
                        {11, u"похоз. кн."_s},   {12, u"дог-ры к/п"_s}, {13, u"дог-ры завещ."_s},
                        {14, u"дог-ры прив."_s}, {10, u"другие"_s}};
    return l;
}

const List& checkType()
{
    static const List l{{1, u"тематическая"_s}, {2, u"комплексная"_s}, {3, u"контрольная"_s}};
    return l;
}

const List& checkResult()
{
    static const List l{{1, u"удовлетворительный"_s}, {2, u"неудовлетворительный"_s}};
    return l;
}

QString textOf(const List& list, int code)
{
    for (const Item& i : list)
        if (i.code == code)
            return i.text;
    return {};
}

QString branchCodeText(qlonglong code)
{
    return QString::number(code).rightJustified(2, u'0');
}

int defaultStoreYears(int ownership)
{
    switch (ownership) {
    case 1:
        return 15;
    case 2:
        return 10;
    case 3:
        return 5;
    case 4:
        return 3;
    default:
        return 0;
    }
}

} // namespace codes
