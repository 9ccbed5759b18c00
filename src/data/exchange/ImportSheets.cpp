#include "data/exchange/ImportSheets.h"

#include "data/exchange/ImportState.h"

#include "runtime/xlsx/Workbook.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace exchange::detail {

namespace {

ColumnSpec text(const char* name, bool required = false)
{
    return {name, Type::Text, name, nullptr, required};
}
ColumnSpec integer(const char* name)
{
    return {name, Type::Integer, name};
}
ColumnSpec entered(const char* name)
{
    return {name, Type::AsEntered, name};
}
ColumnSpec code(const char* name, const codes::List& (*list)())
{
    return {name, Type::Code, name, list};
}
ColumnSpec flag(const char* name)
{
    return {name, Type::Flag, name};
}
ColumnSpec date(const char* name)
{
    return {name, Type::Date, name};
}
ColumnSpec orgCode()
{
    return {"org_code", Type::OrgCode, nullptr, nullptr, true};
}

// A number that is a whole number, as the register stores it.
std::optional<qlonglong> whole(double v)
{
    if (!std::isfinite(v) || v != std::floor(v) || std::fabs(v) > 9.0e15)
        return std::nullopt;
    return qlonglong(v);
}

QString numberText(double v)
{
    if (const auto w = whole(v))
        return QString::number(*w);
    return QString::number(v, 'g', 15);
}

} // namespace

const std::vector<SheetSpec>& sheetSpecs()
{
    static const std::vector<SheetSpec> all = {
        {"organisations",
         "organisations",
         {text("code"),
          {"branch", Type::BranchRef, nullptr},
          {"subbranch", Type::SubbranchRef, nullptr},
          integer("num"),
          text("shortname", true),
          text("address"),
          date("date_of_origin"),
          code("ownership", codes::ownership),
          code("profile", codes::profile),
          code("form_recieve", codes::formReceive),
          text("director"),
          text("vicedirector"),
          text("arch_responsible"),
          text("notes"),
          integer("doctypes"),
          {"kurator", Type::Supervisor, nullptr},
          date("nextcheck"),
          text("arch_address"),
          {"arch_area", Type::Real, "arch_area"},
          integer("arch_fondcount"),
          integer("arch_workload"),
          integer("arch_staff"),
          integer("date_regulation"),
          integer("date_komission"),
          integer("date_instruction"),
          integer("date_nomenclature"),
          integer("date_description"),
          integer("year_description_ls"),
          integer("date_movement"),
          integer("year_transfer_ls"),
          integer("store_years"),
          code("storage", codes::storage),
          code("heating", codes::heating),
          code("stellage", codes::shelving),
          code("boards", codes::cabinets),
          flag("fire_signals"),
          flag("intr_signals"),
          flag("reading_hall"),
          flag("th_regime"),
          text("hist_refer")}},
        {"documents",
         "documents",
         {orgCode(), code("doctype", codes::documentType), integer("total"), integer("date_s"),
          integer("date_e"), integer("epmk_total"), integer("epmk_date_s"), integer("epmk_date_e"),
          integer("stored_overdue"), integer("units_per_year")}},
        {"losses",
         "losses",
         {orgCode(), integer("count"), entered("date1"), entered("date2"), text("caption"), text("reason"),
          text("action")}},
        {"events",
         "events",
         {orgCode(), code("type", codes::checkType), date("date"), code("result", codes::checkResult),
          entered("due"), text("executive"), text("recommendation")}},
        {"seminars", "seminars", {orgCode(), entered("date"), text("topic"), text("person")}},
        {"names", "names", {orgCode(), text("fullname"), entered("date_s"), entered("date_e")}},
        {"branches", "branches", {{"code", Type::BranchCode, nullptr, nullptr, true}, text("title", true)}},
        {"supervisors", "supervisors", {text("name", true), text("position")}},
    };
    return all;
}

std::vector<qlonglong> branchPath(const QString& codeText)
{
    static const QRegularExpression form(u"^(\\d{1,3})(?:\\.(\\d{1,3}))?$"_s);
    const QRegularExpressionMatch m = form.match(codeText.trimmed());
    if (!m.hasMatch())
        return {};
    std::vector<qlonglong> path{m.captured(1).toLongLong()};
    if (m.hasCaptured(2))
        path.push_back(m.captured(2).toLongLong());
    for (qlonglong c : path)
        if (c < 1 || c > 255)
            return {};
    return path;
}

CellResult readValue(const rt::xlsx::CellValue& cell, const ColumnSpec& spec)
{
    const bool isNumber = cell.type == rt::xlsx::CellType::Number;
    // The cell as a person sees it, for the texts and the reasons.
    const auto shown = [&] { return isNumber ? numberText(cell.number) : cell.text; };
    const auto blank = [](const QString& t) {
        for (const QChar c : t)
            if (!c.isSpace())
                return false;
        return true;
    };
    if (cell.type == rt::xlsx::CellType::Empty || (!isNumber && blank(cell.text))) {
        if (spec.required)
            return {{}, u"не заполнен столбец %1"_s.arg(QString::fromLatin1(spec.name))};
        return {};
    }
    const auto column = [&] { return QString::fromLatin1(spec.name); };
    if (cell.type == rt::xlsx::CellType::Error || cell.type == rt::xlsx::CellType::Boolean)
        return {{}, u"в столбце %1 не значение: «%2»"_s.arg(column(), shown())};

    const auto integerValue = [&]() -> std::optional<qlonglong> {
        if (isNumber)
            return whole(cell.number);
        bool ok = false;
        const qlonglong v = cell.text.trimmed().toLongLong(&ok);
        return ok ? std::optional<qlonglong>(v) : std::nullopt;
    };

    switch (spec.type) {
    case Type::Text:
    case Type::OrgCode:
    case Type::Supervisor:
    case Type::BranchRef:
    case Type::SubbranchRef:
    case Type::BranchCode:
        return {shown()};
    case Type::AsEntered:
        if (isNumber) {
            if (const auto w = whole(cell.number))
                return {*w};
            return {cell.number};
        }
        return {cell.text};
    case Type::Integer:
        if (const auto v = integerValue())
            return {*v};
        return {{}, u"в столбце %1 не целое число: «%2»"_s.arg(column(), shown())};
    case Type::Real: {
        if (isNumber)
            return {cell.number};
        bool ok = false;
        const double v = QString(cell.text).replace(u',', u'.').trimmed().toDouble(&ok);
        if (ok && std::isfinite(v))
            return {v};
        return {{}, u"в столбце %1 не число: «%2»"_s.arg(column(), shown())};
    }
    case Type::Flag: {
        const auto v = integerValue();
        if (v && (*v == 0 || *v == 1))
            return {*v};
        return {{}, u"в столбце %1 должно быть 0 или 1, а не «%2»"_s.arg(column(), shown())};
    }
    case Type::Code: {
        const auto v = integerValue();
        // "Форма приема" 0 means "-": no form chosen.
        const bool none = v && *v == 0 && spec.list == codes::formReceive;
        if (v && (none || !codes::textOf(spec.list(), int(*v)).isEmpty()))
            return {*v};
        return {{}, u"в столбце %1 код «%2» не входит в его список"_s.arg(column(), shown())};
    }
    case Type::Date: {
        QDate d;
        if (isNumber) {
            if (const auto serial = whole(cell.number); serial && *serial > 0 && *serial < 2958466)
                d = QDate(1899, 12, 30).addDays(*serial);
        } else {
            const QString t = cell.text.trimmed().left(10);
            for (const QString& format : {u"yyyy-MM-dd"_s, u"dd.MM.yyyy"_s, u"d.M.yyyy"_s}) {
                d = QDate::fromString(t, format);
                if (d.isValid())
                    break;
            }
        }
        if (d.isValid())
            return {d.toString(Qt::ISODate)}; // yyyy-MM-dd

        return {{}, u"в столбце %1 не дата: «%2»"_s.arg(column(), shown())};
    }
    }
    return {shown()};
}

QVariant ParsedSheet::value(const Row& r, size_t column) const
{
    if (!cells)
        return r.values[column];
    if (!present[column])
        return {};
    return readValue(cells->cell(unsigned(r.sheetRow), cellColumn[column]), spec->columns[column]).value;
}

const std::vector<QVariant>& ParsedSheet::values(const Row& r, std::vector<QVariant>& buffer) const
{
    if (!cells)
        return r.values;
    buffer.resize(spec->columns.size());
    for (size_t k = 0; k < buffer.size(); ++k)
        buffer[k] = value(r, k);
    return buffer;
}

} // namespace exchange::detail
