#include "data/exchange/EacRecord.h"

#include <QDate>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <sstream>

using namespace Qt::Literals::StringLiterals;

namespace exchange {

namespace {

const char* const Namespace = "https://archivists.org/ns/eac/v2";

std::string utf8(const QString& s)
{
    return s.toStdString();
}

// XML 1.0 has no place for most control characters; a register may hold them
// in memos typed long ago.
QString xmlText(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            continue;
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        out += c;
    }
    return out;
}

pugi::xml_node child(pugi::xml_node parent, const char* name, const QString& text = {})
{
    pugi::xml_node n = parent.append_child(name);
    if (!text.isEmpty())
        n.text().set(utf8(xmlText(text)).c_str());
    return n;
}

void dateElement(pugi::xml_node parent, const char* name, const QString& entered)
{
    pugi::xml_node d = child(parent, name, entered.trimmed());
    const QString iso = standardDate(entered);
    if (!iso.isEmpty())
        d.append_attribute("standardDate").set_value(utf8(iso).c_str());
}

// A range of use or existence: either end may be missing, not both.
void dateRange(pugi::xml_node parent, const char* name, const QString& from, const QString& to)
{
    pugi::xml_node holder = child(parent, name);
    pugi::xml_node range = child(holder, "dateRange");
    if (!from.trimmed().isEmpty())
        dateElement(range, "fromDate", from);
    if (!to.trimmed().isEmpty())
        dateElement(range, "toDate", to);
}

void nameEntry(pugi::xml_node identity, const QString& name, const char* status, const QString& from = {},
               const QString& to = {})
{
    pugi::xml_node entry = child(identity, "nameEntry");
    entry.append_attribute("status").set_value(status);
    child(entry, "part", name);
    if (!from.trimmed().isEmpty() || !to.trimmed().isEmpty())
        dateRange(entry, "useDates", from, to);
}

void localDescription(pugi::xml_node parent, const char* type, const QString& value)
{
    pugi::xml_node d = child(parent, "localDescription");
    d.append_attribute("localType").set_value(type);
    child(d, "term", value);
}

bool blank(const QString& s)
{
    return s.trimmed().isEmpty();
}

void maintenanceEvent(pugi::xml_node history, const char* type, const QString& agentName,
                      const char* agentType, const QDateTime& when, const QString& description)
{
    pugi::xml_node event = child(history, "maintenanceEvent");
    event.append_attribute("maintenanceEventType").set_value(type);
    child(event, "agent", blank(agentName) ? u"?"_s : agentName)
        .append_attribute("agentType")
        .set_value(agentType);
    // With the offset from UTC, which xs:dateTime keeps.
    const QString iso = when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODate);
    child(event, "eventDateTime", iso).append_attribute("standardDateTime").set_value(utf8(iso).c_str());
    if (!blank(description))
        child(event, "eventDescription", description);
}

} // namespace

QString recordId(const EacOrganisation& org)
{
    return blank(org.code) ? u"org-%1"_s.arg(org.id) : org.code.trimmed();
}

QString standardDate(const QString& entered)
{
    const QString t = entered.trimmed();
    static const QRegularExpression year(u"^\\d{4}$"_s);
    if (year.match(t).hasMatch())
        return t;
    for (const QString& format : {u"yyyy-MM-dd"_s, u"dd.MM.yyyy"_s, u"d.M.yyyy"_s}) {
        const QDate d = QDate::fromString(t, format);
        if (d.isValid())
            return d.toString(u"yyyy-MM-dd"_s);
    }
    return {};
}

QByteArray eacRecord(const EacOrganisation& org, const RecordSource& source)
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("UTF-8");

    pugi::xml_node eac = doc.append_child("eac");
    eac.append_attribute("xmlns").set_value(Namespace);

    pugi::xml_node control = child(eac, "control");
    control.append_attribute("maintenanceStatus").set_value("derived");
    control.append_attribute("languageEncoding").set_value("iso639-2b");
    control.append_attribute("scriptEncoding").set_value("iso15924");
    control.append_attribute("dateEncoding").set_value("iso8601");
    child(control, "recordId", recordId(org));
    pugi::xml_node agency = child(control, "maintenanceAgency");
    child(agency, "agencyName", source.agencyName);
    pugi::xml_node history = child(control, "maintenanceHistory");
    static const char* const types[] = {"created", "updated", "deleted"};
    for (const MaintenanceEvent& change : org.changes)
        maintenanceEvent(history, types[change.type], change.agent, "human", change.when, change.description);
    maintenanceEvent(history, "derived", u"Тальвен"_s, "machine", source.written,
                     u"Выгружено из реестра организаций"_s);
    pugi::xml_node language = child(control, "languageDeclaration");
    language.append_attribute("languageCode").set_value("rus");
    language.append_attribute("scriptCode").set_value("Cyrl");

    pugi::xml_node cpf = child(eac, "cpfDescription");
    pugi::xml_node identity = child(cpf, "identity");
    child(identity, "entityType").append_attribute("value").set_value("corporateBody");
    const QString name = blank(org.name) ? recordId(org) : org.name;
    nameEntry(identity, name, "authorized");
    for (const FormerName& former : org.formerNames)
        if (!blank(former.name))
            nameEntry(identity, former.name, "alternative", former.from, former.to);

    pugi::xml_node description = child(cpf, "description");
    if (!blank(org.branch)) {
        pugi::xml_node functions = child(description, "functions");
        pugi::xml_node branch = child(functions, "function");
        branch.append_attribute("localType").set_value("branch");
        child(branch, "term", org.branch);
        if (!blank(org.subbranch)) {
            pugi::xml_node sub = child(functions, "function");
            sub.append_attribute("localType").set_value("subbranch");
            child(sub, "term", org.subbranch);
        }
    }
    if (!blank(org.supervisor) || !blank(org.profile) || !blank(org.ownership)) {
        pugi::xml_node locals = child(description, "localDescriptions");
        if (!blank(org.ownership))
            localDescription(locals, "ownership", org.ownership);
        if (!blank(org.profile))
            localDescription(locals, "profile", org.profile);
        if (!blank(org.supervisor))
            localDescription(locals, "supervisor", org.supervisor);
    }
    if (!blank(org.address) || !blank(org.archiveAddress)) {
        pugi::xml_node places = child(description, "places");
        const auto place = [&](const QString& address, const QString& role) {
            pugi::xml_node p = child(places, "place");
            child(p, "placeRole", role);
            child(child(p, "address"), "addressLine", address);
        };
        if (!blank(org.address))
            place(org.address, u"Адрес"_s);
        if (!blank(org.archiveAddress))
            place(org.archiveAddress, u"Адрес архива"_s);
    }
    if (!blank(org.dateOfOrigin)) {
        pugi::xml_node exist = child(description, "existDates");
        pugi::xml_node range = child(exist, "dateRange");
        dateElement(range, "fromDate", org.dateOfOrigin);
    }
    if (!blank(org.history)) {
        pugi::xml_node bio = child(description, "biogHist");
        const QStringList paragraphs = org.history.split(QRegularExpression(u"\r\n|\r|\n"_s));
        for (const QString& paragraph : paragraphs)
            if (!blank(paragraph))
                child(bio, "p", paragraph);
    }
    if (description.first_child() == nullptr)
        cpf.remove_child(description);

    if (!org.related.isEmpty()) {
        pugi::xml_node relations = child(cpf, "relations");
        for (const RelatedOrganisation& r : org.related) {
            pugi::xml_node relation = child(relations, "relation");
            pugi::xml_node target = child(relation, "targetEntity");
            target.append_attribute("targetType").set_value("corporateBody");
            child(target, "part", r.name);
            if (!blank(r.code))
                child(target, "part", r.code).append_attribute("localType").set_value("code");
            child(relation, "relationType",
                  r.kind == RelatedOrganisation::Predecessor ? u"predecessor"_s : u"successor"_s);
        }
    }

    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

} // namespace exchange
