// EAC-CPF records read back into the sheets of a register workbook, mapped
// the way EacRecord writes them: recordId is the code, the authorized name
// the short name, alternative names with their dates the former names,
// existDates the date of origin, places the addresses, functions the branch
// and sub-branch, local descriptions ownership, profile and supervisor,
// biogHist the historical note.
#include "data/exchange/ImportState.h"

#include "data/CodeLists.h"
#include "runtime/core/Error.h"
#include "runtime/core/Progress.h"
#include "runtime/xlsx/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <pugixml.hpp>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace exchange::detail {

namespace {

const char* const Namespace = "https://archivists.org/ns/eac/v2";

// A record is a few kilobytes; a register of a few hundred thousand
// organisations fits, a bomb does not. The archive is read whole into memory
// (the file cap), every entry is inflated under the entry and total caps.
constexpr size_t MaxRecords = 200000;

rt::xlsx::LoadLimits recordLimits()
{
    rt::xlsx::LoadLimits limits;
    limits.maxFileBytes = 256ull << 20;
    limits.maxEntries = MaxRecords;
    limits.maxPartBytes = 4ull << 20;
    limits.maxTotalBytes = 1024ull << 20;
    return limits;
}

QString text(pugi::xml_node node)
{
    return QString::fromUtf8(node.child_value()).trimmed();
}

// The element's text with its children's, for mixed content such as a
// paragraph with a span in it.
QString allText(pugi::xml_node node)
{
    QString out;
    for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            out += QString::fromUtf8(n.value());
        else if (n.type() == pugi::node_element)
            out += allText(n);
    }
    return out;
}

// Deeper than any record goes; a hostile file nesting elements by the
// hundred thousand is refused before anything walks it.
constexpr int MaxDepth = 64;

// Other systems write the record with a prefix (<eac:eac xmlns:eac="…">) or
// declare its namespace on the root for a prefix and use it below. The
// reader looks elements up by their local names, so every element of the
// record's namespace is renamed to its local name and every element of
// another namespace (or of none) gets a name no look-up asks for; where a
// renamed element stood in the file is kept in renamedAt (the parser knows
// it only for names it did not change). Returns the first element nested
// deeper than MaxDepth, or a null node.
pugi::xml_node toLocalNames(pugi::xml_node root,
                            std::unordered_map<pugi::xml_node_struct*, ptrdiff_t>& renamedAt)
{
    struct Scope {
        std::vector<std::pair<std::string, std::string>> bindings; // prefix ("" default) -> namespace
    };
    struct Step {
        pugi::xml_node element;
        int depth;
        size_t scopes; // how many scopes are in force for its children
    };
    std::vector<Scope> scopes;
    const auto resolve = [&](const std::string& prefix) -> std::string {
        for (auto s = scopes.rbegin(); s != scopes.rend(); ++s)
            for (const auto& [p, uri] : s->bindings)
                if (p == prefix)
                    return uri;
        return {};
    };
    std::vector<Step> todo{{root, 1, 0}};
    while (!todo.empty()) {
        Step step = todo.back();
        todo.pop_back();
        if (step.depth > MaxDepth)
            return step.element;
        scopes.resize(step.scopes);
        Scope declared;
        for (pugi::xml_attribute a : step.element.attributes()) {
            const std::string name = a.name();
            if (name == "xmlns")
                declared.bindings.emplace_back(std::string(), a.value());
            else if (name.rfind("xmlns:", 0) == 0)
                declared.bindings.emplace_back(name.substr(6), a.value());
        }
        if (!declared.bindings.empty())
            scopes.push_back(std::move(declared));
        const std::string qualified = step.element.name();
        const size_t colon = qualified.find(':');
        const std::string prefix = colon == std::string::npos ? std::string() : qualified.substr(0, colon);
        const std::string local = colon == std::string::npos ? qualified : qualified.substr(colon + 1);
        const std::string uri = resolve(prefix);
        const std::string name = uri == Namespace ? local : "{" + uri + "}" + local;
        if (name != qualified) {
            renamedAt.emplace(step.element.internal_object(), step.element.offset_debug());
            step.element.set_name(name.c_str());
        }
        for (pugi::xml_node child = step.element.last_child(); child; child = child.previous_sibling())
            if (child.type() == pugi::node_element)
                todo.push_back({child, step.depth + 1, scopes.size()});
    }
    return {};
}

bool isLocal(pugi::xml_node node, const char* type)
{
    return QByteArrayView(node.attribute("localType").value()) == type;
}

// The code list's value for its text, compared without case.
std::optional<int> codeOf(const codes::List& list, const QString& value)
{
    for (const codes::Item& item : list)
        if (item.text.compare(value, Qt::CaseInsensitive) == 0)
            return item.code;
    return std::nullopt;
}

// "01.03 Органы местного самоуправления" -> ("01.03", "Органы …").
std::pair<QString, QString> branchTerm(const QString& term)
{
    static const QRegularExpression form(u"^(\\d{1,3}(?:\\.\\d{1,3})?)(?:\\s+(.*))?$"_s,
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = form.match(term.trimmed());
    if (!m.hasMatch())
        return {};
    return {m.captured(1), m.captured(2).trimmed()};
}

// What the parser found wrong, for the user.
QString parseError(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_end_element_mismatch:
        return u"закрывающий тег не соответствует открывающему"_s;
    case pugi::status_unrecognized_tag:
    case pugi::status_bad_start_element:
    case pugi::status_bad_end_element:
        return u"неверный тег"_s;
    case pugi::status_bad_attribute:
        return u"неверный атрибут"_s;
    case pugi::status_no_document_element:
        return u"нет корневого элемента"_s;
    case pugi::status_bad_pcdata:
    case pugi::status_bad_cdata:
    case pugi::status_bad_comment:
    case pugi::status_bad_pi:
        return u"неверный текст, комментарий или инструкция"_s;
    default:
        return u"документ повреждён или оборван"_s;
    }
}

class RecordReader {
public:
    RecordReader()
    {
        for (const char* name : {"organisations", "names", "branches", "supervisors"}) {
            ParsedSheet& s = result_.sheets[QString::fromLatin1(name)];
            s.spec = &sheetSpec(name);
            s.present.assign(s.spec->columns.size(), false);
        }
        for (const char* c : {"code", "branch", "subbranch", "num", "shortname", "address", "date_of_origin",
                              "ownership", "profile", "kurator", "arch_address", "hist_refer"})
            present(orgs(), c);
        for (const char* c : {"org_code", "fullname", "date_s", "date_e"})
            present(names(), c);
        for (const char* c : {"code", "title"})
            present(sheet("branches"), c);
        present(sheet("supervisors"), "name");
    }

    void problem(const QString& file, int line, const char* element, const QString& reason)
    {
        result_.problems.append({{}, line, reason, file, element ? QString::fromLatin1(element) : QString()});
    }

    void read(const QString& file, const QByteArray& bytes);

    ReadResult take() { return std::move(result_); }

private:
    ParsedSheet& sheet(const char* name) { return result_.sheets[QString::fromLatin1(name)]; }
    ParsedSheet& orgs() { return sheet("organisations"); }
    ParsedSheet& names() { return sheet("names"); }
    static void present(ParsedSheet& s, const char* column)
    {
        s.present[size_t(columnOf(*s.spec, column))] = true;
    }

    // A row under construction with where each value came from.
    struct Draft {
        Draft(const ParsedSheet& s, const QString& file, int line) : sheet(s)
        {
            row.values.resize(s.spec->columns.size());
            auto o = std::make_shared<RecordOrigin>();
            o->file = file;
            o->line = line;
            o->lines.assign(s.spec->columns.size(), 0);
            o->elements.assign(s.spec->columns.size(), u"eac"_s);
            origin = o;
            row.sheetRow = line;
        }
        const ParsedSheet& sheet;
        Row row;
        std::shared_ptr<RecordOrigin> origin;
    };
    // Sets a column from an element's text, checked as a workbook cell is.
    void set(Draft& d, const char* column, const QString& value, pugi::xml_node from);
    void setValue(Draft& d, const char* column, const QVariant& value, pugi::xml_node from);
    Row finish(Draft& d)
    {
        d.row.origin = d.origin;
        return std::move(d.row);
    }

    int lineOf(pugi::xml_node node) const
    {
        const auto renamed = renamedAt_.find(node.internal_object());
        const ptrdiff_t offset = renamed != renamedAt_.end() ? renamed->second : node.offset_debug();
        if (offset < 0)
            return 0;
        return int(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), size_t(offset)) -
                   lineStarts_.begin());
    }
    void branch(Draft& d, pugi::xml_node function, const char* column, size_t depth);

    ReadResult result_;
    QSet<QString> branchCodes_;
    QSet<QString> supervisors_;
    std::vector<size_t> lineStarts_;
    std::unordered_map<pugi::xml_node_struct*, ptrdiff_t> renamedAt_;
    QString file_;
};

void RecordReader::setValue(Draft& d, const char* column, const QVariant& value, pugi::xml_node from)
{
    const size_t c = size_t(columnOf(*d.sheet.spec, column));
    d.row.values[c] = value;
    d.origin->lines[c] = lineOf(from);
    d.origin->elements[c] = QString::fromUtf8(from.name());
}

void RecordReader::set(Draft& d, const char* column, const QString& value, pugi::xml_node from)
{
    const size_t c = size_t(columnOf(*d.sheet.spec, column));
    rt::xlsx::CellValue cell;
    if (!value.isEmpty()) {
        cell.type = rt::xlsx::CellType::Text;
        cell.text = value;
    }
    CellResult r = readValue(cell, d.sheet.spec->columns[c]);
    setValue(d, column, r.value, from);
    if (!r.problem.isEmpty())
        problem(file_, lineOf(from), from.name(), r.problem);
}

// A function's term: the branch or sub-branch by its code, which the
// register creates from the term's title when it has no such branch.
void RecordReader::branch(Draft& d, pugi::xml_node function, const char* column, size_t depth)
{
    const pugi::xml_node term = function.child("term");
    const auto [code, title] = branchTerm(text(term));
    const std::vector<qlonglong> path = branchPath(code);
    if (path.size() != depth) {
        problem(file_, lineOf(function), "function",
                depth == 1 ? u"термин отрасли «%1» не начинается с её кода (01)"_s.arg(text(term))
                           : u"термин подотрасли «%1» не начинается с её кода (01.02)"_s.arg(text(term)));
        return;
    }
    setValue(d, column, code, function);
    if (!branchCodes_.contains(code)) {
        branchCodes_.insert(code);
        Draft b(sheet("branches"), file_, lineOf(function));
        setValue(b, "code", code, function);
        setValue(b, "title", title.isEmpty() ? code : title, term);
        sheet("branches").rows.push_back(finish(b));
    }
}

void RecordReader::read(const QString& file, const QByteArray& bytes)
{
    file_ = file;
    lineStarts_.assign(1, 0);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n')
            lineStarts_.push_back(size_t(i) + 1);

    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(bytes);
    Q_UNUSED(decoded);
    if (utf8.hasError()) {
        problem(file, 0, nullptr, u"не XML в кодировке UTF-8"_s);
        return;
    }
    // DOCTYPE is kept as a node so that it can be refused: a record has no
    // use for a document type, and entity definitions are how XML bombs
    // work. The parser never expands entities it does not know.
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default | pugi::parse_doctype,
                        pugi::encoding_utf8);
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_doctype) {
            problem(file, lineOf(n), "DOCTYPE",
                    u"объявление типа документа (DOCTYPE) в записи не допускается"_s);
            return;
        }
    if (!parsed) {
        const qsizetype at = qBound<qsizetype>(0, qsizetype(parsed.offset), bytes.size());
        const int line =
            int(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), size_t(at)) - lineStarts_.begin());
        problem(file, line, nullptr, u"не XML: %1"_s.arg(parseError(parsed.status)));
        return;
    }
    const pugi::xml_node eac = doc.document_element();
    const QByteArray rootName = eac.name();
    renamedAt_.clear();
    if (const pugi::xml_node deep = toLocalNames(eac, renamedAt_)) {
        problem(file, lineOf(deep), nullptr,
                u"элементы вложены глубже %1 уровней: это не запись EAC-CPF"_s.arg(MaxDepth));
        return;
    }
    if (QByteArrayView(eac.name()) != "eac") {
        problem(file, lineOf(eac), rootName.constData(),
                u"не запись EAC-CPF 2.0: ожидается элемент eac в пространстве имён %1"_s.arg(
                    QString::fromLatin1(Namespace)));
        return;
    }
    const pugi::xml_node recordId = eac.child("control").child("recordId");
    const pugi::xml_node identity = eac.child("cpfDescription").child("identity");
    const pugi::xml_node description = eac.child("cpfDescription").child("description");
    if (!recordId) {
        problem(file, lineOf(eac), "control", u"нет элемента recordId"_s);
        return;
    }
    const QString entityType = QString::fromUtf8(identity.child("entityType").attribute("value").value());
    if (entityType != u"corporateBody") {
        problem(file, lineOf(identity), "entityType",
                u"запись не об организации (entityType «%1», ожидается corporateBody)"_s.arg(entityType));
        return;
    }

    Draft org(orgs(), file, lineOf(eac));
    // The export names a record without a code "org-<id>".
    static const QRegularExpression noCode(u"^org-\\d+$"_s);
    const QString code = text(recordId);
    set(org, "code", noCode.match(code).hasMatch() ? QString() : code, recordId);
    const int orgRow = int(orgs().rows.size());

    bool named = false;
    for (pugi::xml_node entry : identity.children("nameEntry")) {
        const QString part = text(entry.child("part"));
        if (QByteArrayView(entry.attribute("status").value()) == "authorized" && !named) {
            set(org, "shortname", part, entry);
            named = true;
            continue;
        }
        if (part.isEmpty())
            continue;
        Draft former(names(), file, lineOf(entry));
        former.row.owner = orgRow;
        set(former, "org_code", code.isEmpty() ? file : code, entry);
        set(former, "fullname", part, entry.child("part"));
        const pugi::xml_node dates = entry.child("useDates");
        const pugi::xml_node range = dates.child("dateRange");
        if (range) {
            if (const pugi::xml_node from = range.child("fromDate"))
                set(former, "date_s", text(from), from);
            if (const pugi::xml_node to = range.child("toDate"))
                set(former, "date_e", text(to), to);
        } else if (const pugi::xml_node date = dates.child("date")) {
            set(former, "date_s", text(date), date);
        }
        names().rows.push_back(finish(former));
    }
    if (!named)
        problem(file, lineOf(identity), "identity",
                u"нет названия организации (nameEntry status=\"authorized\")"_s);

    for (pugi::xml_node function : description.child("functions").children("function")) {
        if (isLocal(function, "branch"))
            branch(org, function, "branch", 1);
        else if (isLocal(function, "subbranch"))
            branch(org, function, "subbranch", 2);
    }
    // A sub-branch alone names its branch too.
    const QString sub = org.row.values[size_t(columnOf(*orgs().spec, "subbranch"))].toString();
    if (!sub.isEmpty() && org.row.values[size_t(columnOf(*orgs().spec, "branch"))].isNull())
        setValue(org, "branch", sub.section(u'.', 0, 0), description.child("functions"));
    static const QRegularExpression numbered(u"^(\\d{1,3}\\.\\d{1,3})-(\\d{1,5})$"_s);
    if (const QRegularExpressionMatch m = numbered.match(code); m.hasMatch() && m.captured(1) == sub)
        setValue(org, "num", m.captured(2).toLongLong(), recordId);

    for (pugi::xml_node local : description.child("localDescriptions").children("localDescription")) {
        const QString term = text(local.child("term"));
        if (term.isEmpty())
            continue;
        const auto coded = [&](const char* column, const codes::List& list, const QString& what) {
            if (const auto v = codeOf(list, term))
                setValue(org, column, *v, local);
            else
                problem(file, lineOf(local), "localDescription",
                        u"%1 «%2» не входит в список"_s.arg(what, term));
        };
        if (isLocal(local, "ownership"))
            coded("ownership", codes::ownership(), u"форма собственности"_s);
        else if (isLocal(local, "profile"))
            coded("profile", codes::profile(), u"профиль"_s);
        else if (isLocal(local, "supervisor")) {
            setValue(org, "kurator", term, local);
            if (!supervisors_.contains(term)) {
                supervisors_.insert(term);
                Draft v(sheet("supervisors"), file, lineOf(local));
                setValue(v, "name", term, local);
                sheet("supervisors").rows.push_back(finish(v));
            }
        }
    }

    for (pugi::xml_node place : description.child("places").children("place")) {
        QStringList lines;
        for (pugi::xml_node line : place.child("address").children("addressLine"))
            if (!text(line).isEmpty())
                lines << text(line);
        if (lines.isEmpty())
            continue;
        const QString role = text(place.child("placeRole"));
        const char* column =
            role.compare(u"Адрес архива"_s, Qt::CaseInsensitive) == 0 ? "arch_address" : "address";
        if (org.row.values[size_t(columnOf(*orgs().spec, column))].isNull())
            set(org, column, lines.join(u", "_s), place);
    }

    const pugi::xml_node exist = description.child("existDates");
    if (const pugi::xml_node from = exist.child("dateRange").child("fromDate")) {
        const QString standard = QString::fromUtf8(from.attribute("standardDate").value());
        set(org, "date_of_origin", standard.size() == 10 ? standard : text(from), from);
    } else if (const pugi::xml_node date = exist.child("date")) {
        set(org, "date_of_origin", text(date), date);
    }

    if (const pugi::xml_node bio = description.child("biogHist")) {
        QStringList paragraphs;
        for (pugi::xml_node p : bio.children("p"))
            if (const QString t = allText(p).trimmed(); !t.isEmpty())
                paragraphs << t;
        if (!paragraphs.isEmpty())
            set(org, "hist_refer", paragraphs.join(u'\n'), bio);
    }
    orgs().rows.push_back(finish(org));
}

bool isRecordName(const QString& name)
{
    return name.endsWith(u".xml"_s, Qt::CaseInsensitive);
}

} // namespace

bool isRecordSource(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() || info.suffix().compare(u"zip"_s, Qt::CaseInsensitive) == 0;
}

ReadResult readEacRecords(const QString& path, rt::Progress* progress)
{
    const rt::xlsx::LoadLimits limits = recordLimits();
    RecordReader reader;
    qint64 done = 0;
    int records = 0;
    if (QFileInfo(path).isDir()) {
        // Only the folder's own .xml files, no links: what else is there is
        // not the user's export.
        const QFileInfoList files =
            QDir(path).entryInfoList({u"*.xml"_s, u"*.XML"_s}, QDir::Files | QDir::NoSymLinks, QDir::Name);
        if (size_t(files.size()) > MaxRecords)
            throw rt::Error(u"В папке %1 слишком много записей (%2)."_s.arg(path).arg(files.size()));
        unsigned long long total = 0;
        for (const QFileInfo& info : files) {
            if (static_cast<unsigned long long>(info.size()) > limits.maxPartBytes)
                throw rt::Error(u"Запись %1 слишком велика для записи EAC-CPF."_s.arg(info.filePath()));
            total += static_cast<unsigned long long>(info.size());
            if (total > limits.maxTotalBytes)
                throw rt::Error(u"Записи в папке %1 слишком велики в сумме."_s.arg(path));
            QFile f(info.filePath());
            if (!f.open(QIODevice::ReadOnly))
                throw rt::IoError(
                    u"Не удалось открыть запись %1: %2"_s.arg(info.filePath(), f.errorString()));
            const QByteArray bytes = f.read(qint64(limits.maxPartBytes) + 1);
            if (static_cast<unsigned long long>(bytes.size()) > limits.maxPartBytes)
                throw rt::Error(u"Запись %1 слишком велика для записи EAC-CPF."_s.arg(info.filePath()));
            reader.read(info.fileName(), bytes);
            ++records;
            rt::advance(progress, ++done, files.size());
        }
    } else {
        rt::xlsx::ZipReader zip(path, limits, u"Архив записей"_s);
        const std::vector<std::string>& names = zip.names();
        for (const std::string& raw : names) {
            const QString name = QString::fromStdString(raw);
            if (!isRecordName(name)) {
                reader.problem(name, 0, nullptr,
                               u"не запись EAC-CPF: в архиве ожидаются только файлы .xml"_s);
                continue;
            }
            reader.read(name, zip.read(raw));
            ++records;
            rt::advance(progress, ++done, qint64(names.size()));
        }
    }
    ReadResult result = reader.take();
    if (records == 0)
        result.problems.append(
            {{}, 0, u"нет ни одной записи EAC-CPF (файлов .xml)"_s, QFileInfo(path).fileName(), {}});
    return result;
}

} // namespace exchange::detail
