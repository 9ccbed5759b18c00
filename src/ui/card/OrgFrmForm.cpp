// The card's form description. Places within the groups: tab 0 has the main
// data above the contacts and the document kinds; tab 1 the archive's
// characteristics, the approval years, the description and transfer years
// beside the storage period, and the storage conditions.
#include "ui/card/OrgFrmForm.h"

#include "data/CodeLists.h"
#include "ui/common/FormTable.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using ui::FieldKind;
using ui::LabelPlace;

constexpr int YearWidth = 56;

} // namespace

// clang-format off
const ui::FormDescription& OrgFrmForm()
{
    static const ui::FormDescription form{
        .groups = {
            // Tab 0 "Общая информация".
            {.control = "gbMain", .title = u"Основные сведения"_s, .tab = "TabSheet1", .row = 0, .colSpan = 2,
             .labels = LabelPlace::Left},
            {.control = "gbContacts", .title = u"Контакты"_s, .tab = "TabSheet1", .row = 1, .col = 0},
            {.control = "gbDocTypes", .title = u"Виды образующихся документов"_s, .tab = "TabSheet1", .row = 1,
             .col = 1},
            // Tab 1 "Архив организации".
            {.control = "gbCharacter", .title = u"Характеристика"_s, .tab = "TabSheet3", .row = 0, .colSpan = 3},
            {.control = "gbDocYears", .title = u"Годы утверждения"_s, .tab = "TabSheet3", .row = 1, .colSpan = 2,
             .labels = LabelPlace::Left},
            {.control = "gbStoreYears", .title = u"Срок вед. хранения"_s, .tab = "TabSheet3", .row = 1, .col = 2,
             .labels = LabelPlace::Left},
            {.control = "gbDescribed", .title = u"Документы описаны по"_s, .tab = "TabSheet3", .row = 2, .col = 0,
             .labels = LabelPlace::Left},
            {.control = "gbTransferred", .title = u"Документы переданы по"_s, .tab = "TabSheet3", .row = 2,
             .col = 1, .colSpan = 2, .labels = LabelPlace::Left},
            {.control = "gbConditions", .title = u"Условия хранения документов"_s, .tab = "TabSheet3", .row = 3,
             .colSpan = 3},
            // Tab 4 "История организации": the renamings' place, then the memo.
            {.control = "NamesPlace", .tab = "TabSheet5", .row = 0},
            {.control = "gbHistRefer", .title = u"Историческая справка"_s, .tab = "TabSheet5", .row = 1},
            // The bottom row.
            {.control = "pnlBottom", .row = 1, .labels = LabelPlace::Left},
        },
        .fields = {
            // gbMain
            {.control = "edCode", .column = u"code"_s, .label = u"Код"_s, .group = "gbMain", .row = 0,
             .readOnly = true, .ellipsis = true, .width = 120},
            {.control = "dtOrigin", .column = u"date_of_origin"_s, .kind = FieldKind::Date,
             .label = u"Дата образования"_s, .group = "gbMain", .row = 0, .col = 1, .width = 100},
            {.control = "edShortname", .column = u"shortname"_s, .label = u"Наименование"_s, .group = "gbMain",
             .row = 1, .colSpan = 2},
            {.control = "edAddress", .column = u"address"_s, .label = u"Адрес"_s, .group = "gbMain", .row = 2,
             .ellipsis = true, .colSpan = 2},
            {.control = "cbOwnership", .column = u"ownership"_s, .kind = FieldKind::CodeList,
             .label = u"Форма собств-ти"_s, .group = "gbMain", .row = 3, .list = &codes::ownership(),
             .colSpan = 2},
            {.control = "cbProfile", .column = u"profile"_s, .kind = FieldKind::CodeList,
             .label = u"Профиль комплектования"_s, .group = "gbMain", .row = 4, .list = &codes::profile(),
             .colSpan = 2},
            {.control = "cbFormR", .column = u"form_recieve"_s, .kind = FieldKind::CodeList,
             .label = u"Форма приема"_s, .group = "gbMain", .row = 5, .list = &codes::formReceive()},
            // gbContacts
            {.control = "edDirector", .column = u"director"_s, .label = u"Руководитель"_s, .group = "gbContacts",
             .row = 0},
            {.control = "edVicedir", .column = u"vicedirector"_s, .label = u"Зам. руководителя"_s,
             .group = "gbContacts", .row = 1},
            {.control = "edRespons", .column = u"arch_responsible"_s, .label = u"Ответственный за архив"_s,
             .group = "gbContacts", .row = 2},
            {.control = "edNotes", .column = u"notes"_s, .kind = FieldKind::Memo,
             .label = u"Доп. информация, банк. реквизиты..."_s, .group = "gbContacts", .row = 3},
            // gbDocTypes: box i is bit i of doctypes, in two columns of five.
            {.control = "CheckBox1", .kind = FieldKind::CheckBox, .group = "gbDocTypes", .row = 0, .caption = u"управл."_s},
            {.control = "CheckBox2", .kind = FieldKind::CheckBox, .group = "gbDocTypes", .row = 1, .caption = u"л/с"_s},
            {.control = "CheckBox3", .kind = FieldKind::CheckBox, .group = "gbDocTypes", .row = 2, .caption = u"кино"_s},
            {.control = "CheckBox4", .kind = FieldKind::CheckBox, .group = "gbDocTypes", .row = 3, .caption = u"фоно"_s},
            {.control = "CheckBox5", .kind = FieldKind::CheckBox, .group = "gbDocTypes", .row = 4, .caption = u"фото"_s},
            {.control = "CheckBox6", .kind = FieldKind::CheckBox, .group = "gbDocTypes", .row = 0, .col = 1, .caption = u"видео"_s},
            {.control = "CheckBox7", .kind = FieldKind::CheckBox, .group = "gbDocTypes", .row = 1, .col = 1, .caption = u"НТД"_s},
            {.control = "CheckBox8", .kind = FieldKind::CheckBox, .group = "gbDocTypes", .row = 2, .col = 1, .caption = u"МЧД"_s},
            {.control = "CheckBox9", .kind = FieldKind::CheckBox, .group = "gbDocTypes", .row = 3, .col = 1, .caption = u"м-ф подл."_s},
            {.control = "CheckBox10", .kind = FieldKind::CheckBox, .group = "gbDocTypes", .row = 4, .col = 1, .caption = u"другие"_s},
            // gbCharacter
            {.control = "edRespArch", .column = u"arch_responsible"_s, .label = u"Ответственный за архив"_s,
             .group = "gbCharacter", .row = 0, .colSpan = 2},
            {.control = "edArchAddress", .column = u"arch_address"_s, .label = u"Адрес архива"_s,
             .group = "gbCharacter", .row = 0, .col = 2, .ellipsis = true, .colSpan = 2},
            {.control = "edFondsCount", .column = u"arch_fondcount"_s, .kind = FieldKind::Number,
             .label = u"Кол-во фондов"_s, .group = "gbCharacter", .row = 1, .width = 70, .minimum = 0},
            {.control = "edArea", .column = u"arch_area"_s, .kind = FieldKind::Number, .label = u"Площадь"_s,
             .group = "gbCharacter", .row = 1, .col = 1, .unit = u"кв. м."_s, .width = 70, .minimum = 0,
             .real = true, .buttons = false},
            {.control = "edWorkload", .column = u"arch_workload"_s, .kind = FieldKind::Number,
             .label = u"Загруженность"_s, .group = "gbCharacter", .row = 1, .col = 2, .unit = u"%"_s, .width = 60,
             .minimum = 0, .maximum = 100, .step = 10},
            {.control = "edStaff", .column = u"arch_staff"_s, .kind = FieldKind::Number, .label = u"Штат"_s,
             .group = "gbCharacter", .row = 1, .col = 3, .width = 60, .minimum = 0},
            // gbDocYears, in reading order
            {.control = "DBNumberEditEh1", .column = u"date_regulation"_s, .kind = FieldKind::Year,
             .label = u"Положения об арх."_s, .group = "gbDocYears", .row = 0, .width = YearWidth},
            {.control = "DBNumberEditEh2", .column = u"date_komission"_s, .kind = FieldKind::Year,
             .label = u"Эксп. комиссии"_s, .group = "gbDocYears", .row = 0, .col = 1, .width = YearWidth},
            {.control = "DBNumberEditEh4", .column = u"date_instruction"_s, .kind = FieldKind::Year,
             .label = u"Инстр. по делопр-ву"_s, .group = "gbDocYears", .row = 1, .width = YearWidth},
            {.control = "DBNumberEditEh3", .column = u"date_nomenclature"_s, .kind = FieldKind::Year,
             .label = u"Номенклатуры"_s, .group = "gbDocYears", .row = 1, .col = 1, .width = YearWidth},
            // gbDescribed, gbTransferred
            {.control = "edDesc", .column = u"date_description"_s, .kind = FieldKind::Year, .label = u"Упр."_s,
             .group = "gbDescribed", .width = YearWidth},
            {.control = "edDescLS", .column = u"year_description_ls"_s, .kind = FieldKind::Year,
             .label = u"Л.С."_s, .group = "gbDescribed", .col = 1, .width = YearWidth},
            {.control = "edTrans", .column = u"date_movement"_s, .kind = FieldKind::Year, .label = u"Упр."_s,
             .group = "gbTransferred", .width = YearWidth},
            {.control = "edTransLS", .column = u"year_transfer_ls"_s, .kind = FieldKind::Year,
             .label = u"Л.С."_s, .group = "gbTransferred", .col = 1, .width = YearWidth},
            // gbStoreYears
            {.control = "edStoreDue", .column = u"store_years"_s, .kind = FieldKind::Number,
             .group = "gbStoreYears", .row = 0, .unit = u"лет"_s, .width = 50, .minimum = 1, .maximum = 15},
            {.control = "chbTillTerminated", .kind = FieldKind::CheckBox, .group = "gbStoreYears", .row = 1,
             .caption = u"До ликвидации"_s},
            // gbConditions: the drop-downs in two columns, the alarms and the hall beside.
            {.control = "cbStorage", .column = u"storage"_s, .kind = FieldKind::CodeList, .label = u"Хранилище"_s,
             .group = "gbConditions", .row = 0, .list = &codes::storage()},
            {.control = "cbHeating", .column = u"heating"_s, .kind = FieldKind::CodeList, .label = u"Отопление"_s,
             .group = "gbConditions", .row = 0, .col = 1, .list = &codes::heating()},
            {.control = "chbIntruders", .column = u"intr_signals"_s, .kind = FieldKind::CheckBox,
             .group = "gbConditions", .row = 0, .col = 2, .caption = u"Охранная сигнализация"_s},
            {.control = "cbStellage", .column = u"stellage"_s, .kind = FieldKind::CodeList, .label = u"Стеллажи"_s,
             .group = "gbConditions", .row = 1, .list = &codes::shelving()},
            {.control = "cbBoards", .column = u"boards"_s, .kind = FieldKind::CodeList, .label = u"Шкафы"_s,
             .group = "gbConditions", .row = 1, .col = 1, .list = &codes::cabinets()},
            {.control = "chbFires", .column = u"fire_signals"_s, .kind = FieldKind::CheckBox,
             .group = "gbConditions", .row = 1, .col = 2, .caption = u"Пожарная сигнализация"_s},
            {.control = "chbReading", .column = u"reading_hall"_s, .kind = FieldKind::CheckBox,
             .group = "gbConditions", .row = 2, .caption = u"Читальный зал"_s},
            {.control = "chbRegime", .column = u"th_regime"_s, .kind = FieldKind::CheckBox,
             .label = u"Температурно-влажностный режим"_s, .group = "gbConditions", .row = 2, .col = 1,
             .caption = u"Соблюдается"_s, .colSpan = 2},
            // gbHistRefer
            {.control = "edHistRefer", .column = u"hist_refer"_s, .kind = FieldKind::Memo, .group = "gbHistRefer"},
            // The bottom row.
            {.control = "lcbKurator", .column = u"kurator_id"_s, .kind = FieldKind::Lookup, .label = u"Куратор"_s,
             .group = "pnlBottom", .lookup = {.source = u"srcVisors"_s, .key = u"id"_s, .display = u"name"_s},
             .width = 190},
        },
        .tabs = {
            {.control = "TabSheet1", .caption = u"Общая информация"_s, .helpContext = 1090},
            {.control = "TabSheet3", .caption = u"Архив организации"_s, .helpContext = 1100},
            {.control = "TabSheet2", .caption = u"Документы"_s, .helpContext = 1110},
            {.control = "TabSheet4", .caption = u"Мероприятия"_s, .helpContext = 1120},
            {.control = "TabSheet5", .caption = u"История организации"_s, .helpContext = 1130},
        },
    };
    return form;
}
// clang-format on
