// The EAC-CPF export's reference: the same records' text built by appending
// to a string from bare sqlite3_step loops, each stored by libzip from its
// buffer. The values are mapped as the export maps them (code lists, branch
// texts, dates, renamings by the search's name key), so that the text is the
// same; what differs is the way: no strings of Qt per field, no document
// tree, no copy of the text.
#include "References.h"

#include "data/CodeLists.h"
#include "data/NameRules.h"
#include "runtime/sqlite/Sqlite.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <sqlite3.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace bench {

namespace {

std::string columnText(sqlite3_stmt* h, int c)
{
    const unsigned char* p = sqlite3_column_text(h, c);
    return p ? std::string(reinterpret_cast<const char*>(p), size_t(sqlite3_column_bytes(h, c)))
             : std::string();
}

std::string_view trimmed(std::string_view s)
{
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

bool blank(std::string_view s)
{
    return trimmed(s).empty();
}

// yyyy, yyyy-mm-dd, dd.mm.yyyy or d.m.yyyy as ISO 8601; empty otherwise.
std::string standardDate(std::string_view entered)
{
    const std::string t(trimmed(entered));
    const auto digits = [&](size_t from, size_t n) {
        if (from + n > t.size())
            return -1;
        int v = 0;
        for (size_t i = from; i < from + n; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return -1;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    int y = -1, m = -1, d = -1;
    if (t.size() == 4 && digits(0, 4) >= 0)
        return t;
    if (t.size() == 10 && t[4] == '-' && t[7] == '-') {
        y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    } else {
        const size_t a = t.find('.'), b = a == std::string::npos ? a : t.find('.', a + 1);
        if (b != std::string::npos && a >= 1 && a <= 2 && b - a - 1 >= 1 && b - a - 1 <= 2 &&
            t.size() - b - 1 == 4) {
            d = digits(0, a), m = digits(a + 1, b - a - 1), y = digits(b + 1, 4);
        }
    }
    if (y < 0 || m < 0 || d < 0 || !QDate::isValid(y, m, d))
        return {};
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

// The record's text, indented by two spaces a level, a text-only element
// on one line, an empty one closed in its start tag.
class Writer {
public:
    explicit Writer(std::string& out) : out_(out) { out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"; }
    Writer& open(const char* name)
    {
        if (pending_)
            out_ += ">\n";
        out_.append(2 * stack_.size(), ' ');
        out_ += '<';
        out_ += name;
        stack_.push_back(name);
        pending_ = true;
        return *this;
    }
    Writer& attr(const char* name, std::string_view value)
    {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        escaped(value, true);
        out_ += '"';
        return *this;
    }
    // Closes a text-only element with its text, or an empty one.
    void close(std::string_view text = {})
    {
        const char* name = stack_.back();
        stack_.pop_back();
        if (pending_ && text.empty()) {
            out_ += " />\n";
        } else if (pending_) {
            out_ += '>';
            escaped(text, false);
            out_ += "</";
            out_ += name;
            out_ += ">\n";
        } else {
            out_.append(2 * stack_.size(), ' ');
            out_ += "</";
            out_ += name;
            out_ += ">\n";
        }
        pending_ = false;
    }
    void leaf(const char* name, std::string_view text)
    {
        open(name);
        close(text);
    }

private:
    // XML 1.0 has no place for most control characters: they are dropped,
    // as are U+FFFE and U+FFFF.
    void escaped(std::string_view s, bool attribute)
    {
        for (size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
                (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE) {
                i += 2;
                continue;
            }
            switch (c) {
            case '&':
                out_ += "&amp;";
                break;
            case '<':
                out_ += "&lt;";
                break;
            case '>':
                out_ += "&gt;";
                break;
            case '"':
                out_ += attribute ? "&quot;" : "\"";
                break;
            default:
                if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    break;
                if (attribute && c < 0x20) {
                    char ref[8];
                    std::snprintf(ref, sizeof ref, "&#%d;", c);
                    out_ += ref;
                    break;
                }
                out_ += char(c);
            }
        }
    }

    std::string& out_;
    std::vector<const char*> stack_;
    bool pending_ = false;
};

struct Former {
    std::string name, from, to;
};
struct Related {
    bool predecessor;
    std::string code, name;
};
struct Org {
    long long id;
    std::string code, name, address, archiveAddress, origin, branch, subbranch, supervisor, profile,
        ownership, history;
    std::vector<Former> formers;
    std::vector<Related> related;
};

std::string recordId(const Org& o)
{
    return blank(o.code) ? "org-" + std::to_string(o.id) : std::string(trimmed(o.code));
}

void dateElement(Writer& w, const char* name, std::string_view entered)
{
    w.open(name);
    const std::string iso = standardDate(entered);
    if (!iso.empty())
        w.attr("standardDate", iso);
    w.close(trimmed(entered));
}

void dateRange(Writer& w, const char* name, std::string_view from, std::string_view to)
{
    w.open(name).open("dateRange");
    if (!blank(from))
        dateElement(w, "fromDate", from);
    if (!blank(to))
        dateElement(w, "toDate", to);
    w.close();
    w.close();
}

void record(std::string& out, const Org& o, const std::string& agency, const std::string& when)
{
    Writer w(out);
    w.open("eac").attr("xmlns", "https://archivists.org/ns/eac/v2");
    w.open("control")
        .attr("maintenanceStatus", "derived")
        .attr("languageEncoding", "iso639-2b")
        .attr("scriptEncoding", "iso15924")
        .attr("dateEncoding", "iso8601");
    w.leaf("recordId", recordId(o));
    w.open("maintenanceAgency");
    w.leaf("agencyName", agency);
    w.close();
    w.open("maintenanceHistory").open("maintenanceEvent").attr("maintenanceEventType", "derived");
    w.open("agent").attr("agentType", "machine").close("Тальвен");
    w.open("eventDateTime").attr("standardDateTime", when).close(when);
    w.leaf("eventDescription", "Выгружено из реестра организаций");
    w.close();
    w.close();
    w.open("languageDeclaration").attr("languageCode", "rus").attr("scriptCode", "Cyrl").close();
    w.close();

    w.open("cpfDescription").open("identity");
    w.open("entityType").attr("value", "corporateBody").close();
    w.open("nameEntry").attr("status", "authorized");
    w.leaf("part", blank(o.name) ? recordId(o) : o.name);
    w.close();
    for (const Former& f : o.formers) {
        if (blank(f.name))
            continue;
        w.open("nameEntry").attr("status", "alternative");
        w.leaf("part", f.name);
        if (!blank(f.from) || !blank(f.to))
            dateRange(w, "useDates", f.from, f.to);
        w.close();
    }
    w.close();

    const bool locals = !blank(o.supervisor) || !blank(o.profile) || !blank(o.ownership);
    const bool places = !blank(o.address) || !blank(o.archiveAddress);
    if (!blank(o.branch) || locals || places || !blank(o.origin) || !blank(o.history)) {
        w.open("description");
        if (!blank(o.branch)) {
            w.open("functions");
            w.open("function").attr("localType", "branch");
            w.leaf("term", o.branch);
            w.close();
            if (!blank(o.subbranch)) {
                w.open("function").attr("localType", "subbranch");
                w.leaf("term", o.subbranch);
                w.close();
            }
            w.close();
        }
        if (locals) {
            w.open("localDescriptions");
            const auto local = [&](const char* type, const std::string& value) {
                if (blank(value))
                    return;
                w.open("localDescription").attr("localType", type);
                w.leaf("term", value);
                w.close();
            };
            local("ownership", o.ownership);
            local("profile", o.profile);
            local("supervisor", o.supervisor);
            w.close();
        }
        if (places) {
            w.open("places");
            const auto place = [&](const std::string& address, const char* role) {
                if (blank(address))
                    return;
                w.open("place");
                w.leaf("placeRole", role);
                w.open("address");
                w.leaf("addressLine", address);
                w.close();
                w.close();
            };
            place(o.address, "Адрес");
            place(o.archiveAddress, "Адрес архива");
            w.close();
        }
        if (!blank(o.origin)) {
            w.open("existDates").open("dateRange");
            dateElement(w, "fromDate", o.origin);
            w.close();
            w.close();
        }
        if (!blank(o.history)) {
            w.open("biogHist");
            std::string_view rest = o.history;
            while (true) {
                const size_t end = rest.find_first_of("\r\n");
                const std::string_view paragraph = rest.substr(0, end);
                if (!blank(paragraph))
                    w.leaf("p", paragraph);
                if (end == std::string_view::npos)
                    break;
                rest.remove_prefix(end + (rest.substr(end, 2) == "\r\n" ? 2 : 1));
            }
            w.close();
        }
        w.close();
    }
    if (!o.related.empty()) {
        w.open("relations");
        for (const Related& r : o.related) {
            w.open("relation");
            w.open("targetEntity").attr("targetType", "corporateBody");
            w.leaf("part", r.name);
            if (!blank(r.code))
                w.open("part").attr("localType", "code").close(r.code);
            w.close();
            w.leaf("relationType", r.predecessor ? "predecessor" : "successor");
            w.close();
        }
        w.close();
    }
    w.close();
    w.close();
}

std::string entryName(const Org& o, std::unordered_set<std::string>& used)
{
    std::string base;
    for (char c : recordId(o)) {
        const auto u = static_cast<unsigned char>(c);
        base += (u >= 0x80 || std::isalnum(u) || c == '.' || c == '-' || c == '_') ? c : '_';
    }
    if (base.empty() || base[0] == '.')
        base.insert(0, "org");
    std::string name = base + ".xml";
    if (used.count(name))
        name = base + "_" + std::to_string(o.id) + ".xml";
    used.insert(name);
    return name;
}

std::vector<std::string> codeTexts(const codes::List& list)
{
    std::vector<std::string> texts(256);
    for (int c = 0; c < 256; ++c)
        texts[size_t(c)] = codes::textOf(list, c).toStdString();
    return texts;
}

} // namespace

int writeEacBare(rt::Connection& db, const QString& path, int level)
{
    struct Branch {
        std::string title;
        long long code, parent;
    };
    QHash<long long, Branch> branches;
    {
        rt::Statement st(db, u"SELECT id, title, code, parent_id FROM branches"_s);
        sqlite3_stmt* h = st.handle();
        while (sqlite3_step(h) == SQLITE_ROW)
            branches.insert(sqlite3_column_int64(h, 0),
                            {columnText(h, 1), sqlite3_column_int64(h, 2), sqlite3_column_int64(h, 3)});
    }
    const auto branchText = [&](long long id) -> std::string {
        const auto it = branches.constFind(id);
        if (it == branches.cend())
            return {};
        char code[32];
        const auto parent = branches.constFind(it->parent);
        if (it->parent != 0 && parent != branches.cend())
            std::snprintf(code, sizeof code, "%02lld.%02lld", parent->code, it->code);
        else
            std::snprintf(code, sizeof code, "%02lld", it->code);
        return std::string(trimmed(std::string(code) + ' ' + it->title));
    };
    QHash<long long, std::string> supervisors;
    {
        rt::Statement st(db, u"SELECT id, name FROM supervisors"_s);
        sqlite3_stmt* h = st.handle();
        while (sqlite3_step(h) == SQLITE_ROW)
            supervisors.insert(sqlite3_column_int64(h, 0), columnText(h, 1));
    }
    const std::vector<std::string> profiles = codeTexts(codes::profile());
    const std::vector<std::string> ownerships = codeTexts(codes::ownership());
    const auto code = [](const std::vector<std::string>& texts, sqlite3_stmt* h, int c) {
        if (sqlite3_column_type(h, c) == SQLITE_NULL)
            return std::string();
        const long long v = sqlite3_column_int64(h, c);
        return v >= 0 && v < 256 ? texts[size_t(v)] : std::string();
    };

    std::vector<Org> orgs;
    QHash<long long, size_t> index;
    {
        rt::Statement st(
            db, u"SELECT id, code, shortname, address, arch_address, date_of_origin, branch, "
                u"subbranch, kurator_id, profile, ownership, hist_refer FROM organisations ORDER BY id"_s);
        sqlite3_stmt* h = st.handle();
        while (sqlite3_step(h) == SQLITE_ROW) {
            Org o;
            o.id = sqlite3_column_int64(h, 0);
            o.code = columnText(h, 1);
            o.name = columnText(h, 2);
            o.address = columnText(h, 3);
            o.archiveAddress = columnText(h, 4);
            o.origin = columnText(h, 5);
            o.branch = branchText(sqlite3_column_int64(h, 6));
            o.subbranch = branchText(sqlite3_column_int64(h, 7));
            o.supervisor = supervisors.value(sqlite3_column_int64(h, 8));
            o.profile = code(profiles, h, 9);
            o.ownership = code(ownerships, h, 10);
            o.history = columnText(h, 11);
            index.insert(o.id, orgs.size());
            orgs.push_back(std::move(o));
        }
    }
    {
        rt::Statement st(db, u"SELECT org_id, fullname, date_s, date_e FROM names ORDER BY org_id, id"_s);
        sqlite3_stmt* h = st.handle();
        while (sqlite3_step(h) == SQLITE_ROW) {
            const auto it = index.constFind(sqlite3_column_int64(h, 0));
            if (it != index.cend())
                orgs[*it].formers.push_back({columnText(h, 1), columnText(h, 2), columnText(h, 3)});
        }
    }
    // The change log's events are not written here: the register must have none.
    if (db.tableExists(u"change_log"_s)) {
        rt::Statement st(db, u"SELECT COUNT(*) FROM change_log WHERE org_id IS NOT NULL"_s);
        sqlite3_stmt* h = st.handle();
        if (sqlite3_step(h) != SQLITE_ROW || sqlite3_column_int64(h, 0) != 0)
            return -1;
    }
    // Renamings: a former name that is another organisation's current name.
    QHash<QString, std::vector<size_t>> byName;
    for (size_t i = 0; i < orgs.size(); ++i) {
        const QString key = data::nameKey(QString::fromStdString(orgs[i].name));
        if (!key.isEmpty())
            byName[key].push_back(i);
    }
    for (size_t i = 0; i < orgs.size(); ++i) {
        std::vector<size_t> seen;
        for (const Former& f : orgs[i].formers) {
            const auto it = byName.constFind(data::nameKey(QString::fromStdString(f.name)));
            if (it == byName.cend())
                continue;
            for (size_t j : *it) {
                if (j == i || std::find(seen.begin(), seen.end(), j) != seen.end())
                    continue;
                seen.push_back(j);
                orgs[i].related.push_back({false, orgs[j].code, orgs[j].name});
                orgs[j].related.push_back({true, orgs[i].code, orgs[i].name});
            }
        }
    }

    const QDateTime now = QDateTime::currentDateTime();
    const std::string when = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate).toStdString();
    const std::string agency = "Отдел комплектования архива";
    int error = 0;
    zip_t* z = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return -1;
    std::deque<std::string> texts; // libzip reads them at zip_close
    std::unordered_set<std::string> used;
    for (const Org& o : orgs) {
        std::string& text = texts.emplace_back();
        text.reserve(4096);
        record(text, o, agency, when);
        zip_source_t* source = zip_source_buffer(z, text.data(), text.size(), 0);
        const zip_int64_t at = zip_file_add(z, entryName(o, used).c_str(), source, ZIP_FL_ENC_UTF_8);
        if (at < 0 ||
            zip_set_file_compression(z, zip_uint64_t(at), ZIP_CM_DEFLATE, zip_uint32_t(level)) != 0) {
            zip_source_free(source);
            zip_discard(z);
            return -1;
        }
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        return -1;
    }
    return int(orgs.size());
}

} // namespace bench
