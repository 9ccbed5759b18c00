// The titles of the logged tables and the labels of their fields, as the
// card and its lists show them.
#include "data/ChangeLog.h"

#include "data/CodeLists.h"

#include <QDate>
#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace data {

namespace {

using Labels = QHash<QString, QString>;

const QHash<QString, Labels>& allLabels()
{
    static const QHash<QString, Labels> labels{
        {u"organisations"_s,
         {{u"branch"_s, u"Отрасль"_s},
          {u"subbranch"_s, u"Подотрасль"_s},
          {u"num"_s, u"Номер"_s},
          {u"code"_s, u"Код"_s},
          {u"shortname"_s, u"Наименование"_s},
          {u"address"_s, u"Адрес"_s},
          {u"date_of_origin"_s, u"Дата образования"_s},
          {u"ownership"_s, u"Форма собств-ти"_s},
          {u"profile"_s, u"Профиль комплектования"_s},
          {u"form_recieve"_s, u"Форма приема"_s},
          {u"director"_s, u"Руководитель"_s},
          {u"vicedirector"_s, u"Зам. руководителя"_s},
          {u"arch_responsible"_s, u"Ответственный за архив"_s},
          {u"notes"_s, u"Доп. информация, банк. реквизиты..."_s},
          {u"doctypes"_s, u"Виды образующихся документов"_s},
          {u"kurator_id"_s, u"Куратор"_s},
          {u"nextcheck"_s, u"Следующая проверка"_s},
          {u"arch_address"_s, u"Адрес архива"_s},
          {u"arch_area"_s, u"Площадь"_s},
          {u"arch_fondcount"_s, u"Кол-во фондов"_s},
          {u"arch_workload"_s, u"Загруженность"_s},
          {u"arch_staff"_s, u"Штат"_s},
          {u"date_regulation"_s, u"Годы утверждения: Положения об арх."_s},
          {u"date_komission"_s, u"Годы утверждения: Эксп. комиссии"_s},
          {u"date_instruction"_s, u"Годы утверждения: Инстр. по делопр-ву"_s},
          {u"date_nomenclature"_s, u"Годы утверждения: Номенклатуры"_s},
          {u"date_description"_s, u"Документы описаны по: Упр."_s},
          {u"year_description_ls"_s, u"Документы описаны по: Л.С."_s},
          {u"date_movement"_s, u"Документы переданы по: Упр."_s},
          {u"year_transfer_ls"_s, u"Документы переданы по: Л.С."_s},
          {u"store_years"_s, u"Срок вед. хранения"_s},
          {u"storage"_s, u"Хранилище"_s},
          {u"heating"_s, u"Отопление"_s},
          {u"stellage"_s, u"Стеллажи"_s},
          {u"boards"_s, u"Шкафы"_s},
          {u"fire_signals"_s, u"Пожарная сигнализация"_s},
          {u"intr_signals"_s, u"Охранная сигнализация"_s},
          {u"reading_hall"_s, u"Читальный зал"_s},
          {u"th_regime"_s, u"Температурно-влажностный режим"_s},
          {u"hist_refer"_s, u"Историческая справка"_s}}},
        {u"documents"_s,
         {{u"doctype"_s, u"Вид док- ции"_s},
          {u"total"_s, u"Кол-во единиц хранения: Всего"_s},
          {u"date_s"_s, u"Кол-во единиц хранения: Крайние даты: Начальн."_s},
          {u"date_e"_s, u"Кол-во единиц хранения: Крайние даты: Конечн."_s},
          {u"epmk_total"_s, u"Из них внесены в описи: Всего"_s},
          {u"epmk_date_s"_s, u"Из них внесены в описи: Крайние даты: Начальн."_s},
          {u"epmk_date_e"_s, u"Из них внесены в описи: Крайние даты: Конечн."_s},
          {u"stored_overdue"_s, u"Хранятся сверх устан. срока"_s},
          {u"units_per_year"_s, u"Образуется дел в год"_s}}},
        {u"losses"_s,
         {{u"count"_s, u"Кол-во дел"_s},
          {u"date1"_s, u"Нач. дата"_s},
          {u"date2"_s, u"Кон. дата"_s},
          {u"caption"_s, u"Заголовки дел"_s},
          {u"reason"_s, u"Причина"_s},
          {u"action"_s, u"Меры"_s}}},
        {u"events"_s,
         {{u"type"_s, u"Тип"_s},
          {u"date"_s, u"Дата"_s},
          {u"result"_s, u"Результат"_s},
          {u"due"_s, u"Срок"_s},
          {u"executive"_s, u"Исполнитель"_s},
          {u"recommendation"_s, u"Рекомендация"_s}}},
        {u"seminars"_s,
         {{u"date"_s, u"Дата проведения"_s},
          {u"topic"_s, u"Тема семинара"_s},
          {u"person"_s, u"Кто проводил"_s}}},
        {u"names"_s,
         {{u"fullname"_s, u"Наименование"_s},
          {u"date_s"_s, u"Начальн. дата"_s},
          {u"date_e"_s, u"Конечн. дата"_s}}},
        {u"supervisors"_s, {{u"name"_s, u"ФИО"_s}, {u"position"_s, u"Должность"_s}}},
        {u"branches"_s, {{u"title"_s, u"Название"_s}, {u"code"_s, u"Код"_s}, {u"parent_id"_s, u"Отрасль"_s}}},
    };
    return labels;
}

} // namespace

QStringList loggedTables()
{
    return {u"organisations"_s, u"documents"_s, u"losses"_s,      u"events"_s,
            u"seminars"_s,      u"names"_s,     u"supervisors"_s, u"branches"_s};
}

QString fieldLabel(const QString& table, const QString& column)
{
    return allLabels().value(table).value(column, column);
}

QString displayedValue(const QString& table, const QString& field, const QVariant& logged)
{
    const QString stored = shownValue(logged);
    if (stored.isEmpty())
        return stored;
    // The columns the card edits as dates (the others named "date" are free text).
    static const QHash<QString, QStringList> dates{
        {u"organisations"_s, {u"date_of_origin"_s, u"nextcheck"_s}},
        {u"events"_s, {u"date"_s}},
    };
    if (dates.value(table).contains(field)) {
        const QDate date = QDate::fromString(stored.left(10), u"yyyy-MM-dd"_s);
        return date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : stored;
    }
    static const QHash<QString, QHash<QString, const codes::List*>> lists{
        {u"organisations"_s,
         {{u"ownership"_s, &codes::ownership()},
          {u"profile"_s, &codes::profile()},
          {u"form_recieve"_s, &codes::formReceive()},
          {u"storage"_s, &codes::storage()},
          {u"heating"_s, &codes::heating()},
          {u"stellage"_s, &codes::shelving()},
          {u"boards"_s, &codes::cabinets()}}},
        {u"documents"_s, {{u"doctype"_s, &codes::documentType()}}},
        {u"events"_s, {{u"type"_s, &codes::checkType()}, {u"result"_s, &codes::checkResult()}}},
    };
    if (const codes::List* list = lists.value(table).value(field)) {
        bool isCode = false;
        const int code = stored.toInt(&isCode);
        const QString text = isCode ? codes::textOf(*list, code) : QString();
        return text.isEmpty() ? stored : text;
    }
    return stored;
}

QString tableTitle(const QString& table)
{
    static const QHash<QString, QString> titles{
        {u"organisations"_s, u"Организация"_s}, {u"documents"_s, u"Текущие документы"_s},
        {u"losses"_s, u"Утраты документов"_s},  {u"events"_s, u"Проверки"_s},
        {u"seminars"_s, u"Семинары"_s},         {u"names"_s, u"Переименования"_s},
        {u"supervisors"_s, u"Кураторы"_s},      {u"branches"_s, u"Отрасли"_s},
    };
    return titles.value(table, table);
}

} // namespace data
