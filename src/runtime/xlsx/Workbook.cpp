#include "runtime/xlsx/Workbook.h"

#include "runtime/core/Error.h"
#include "runtime/xlsx/Model.h"
#include "runtime/xlsx/Package.h"
#include "runtime/xlsx/SheetInternal.h"
#include "runtime/xlsx/Xml.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <set>

using namespace Qt::Literals::StringLiterals;

namespace rt::xlsx {

namespace detail {
namespace {

constexpr char kRelsType[] = "application/vnd.openxmlformats-package.relationships+xml";
constexpr char kSheetMainType[] =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr char kWorksheetType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr char kStylesType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
constexpr char kStringsType[] =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
constexpr char kStringsRel[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
constexpr char kStylesRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";

// The parts of a new workbook; a blank workbook is "loaded" from these.
const char kBlankTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
    R"(</Types>)";
const char kBlankRootRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
const char kBlankWorkbook[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<bookViews><workbookView/></bookViews><sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const char kBlankWorkbookRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(</Relationships>)";
const char kBlankSheet[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<dimension ref="A1"/><sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>)"
    R"(<sheetFormatPr defaultRowHeight="15"/><sheetData/>)"
    R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)";
const char kBlankStyles[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(<dxfs count="0"/><tableStyles count="0"/></styleSheet>)";
const char kBlankStrings[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="0" uniqueCount="0"/>)";

class Source {
public:
    virtual ~Source() = default;
    virtual std::optional<std::string> find(const std::string& name) const = 0;
    virtual std::string read(const std::string& name) = 0;
    // The part as it comes, for a part that may be long.
    virtual PartPull pull(const std::string& name) = 0;
};

class FileSource : public Source {
public:
    FileSource(const QString& path, const LoadLimits& limits) : reader_(path, limits) {}
    std::optional<std::string> find(const std::string& name) const override { return reader_.find(name); }
    std::string read(const std::string& name) override { return reader_.read(name); }
    PartPull pull(const std::string& name) override
    {
        auto part = std::make_shared<PackageReader::Part>(reader_, name);
        return [part](std::string& out) { return part->readMore(out); };
    }

private:
    PackageReader reader_;
};

class MemorySource : public Source {
public:
    std::map<std::string, std::string> parts;
    std::optional<std::string> find(const std::string& name) const override
    {
        return parts.count(name) ? std::optional<std::string>(name) : std::nullopt;
    }
    std::string read(const std::string& name) override { return parts.at(name); }
    PartPull pull(const std::string& name) override
    {
        return [bytes = &parts.at(name), done = false](std::string& out) mutable {
            if (done)
                return false;
            out += *bytes;
            return done = true;
        };
    }
};

[[noreturn]] void bad(const QString& what)
{
    throw Error(u"Файл книги повреждён или недопустим: %1"_s.arg(what));
}

[[noreturn]] void macros()
{
    throw Error(u"Книги с макросами не поддерживаются: сохраните шаблон как книгу без макросов (.xlsx)"_s);
}

bool endsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string dirOf(const std::string& part)
{
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string relsOf(const std::string& part)
{
    const std::string dir = dirOf(part);
    return dir + "_rels/" + part.substr(dir.size()) + ".rels";
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A relationship target as a part name, resolved against the source's folder.
std::string resolveTarget(const std::string& baseDir, const std::string& target)
{
    std::string decoded;
    for (size_t i = 0; i < target.size(); ++i) {
        if (target[i] == '%' && i + 2 < target.size() && hexValue(target[i + 1]) >= 0 &&
            hexValue(target[i + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(target[i + 1]) * 16 + hexValue(target[i + 2]));
            i += 2;
        } else {
            decoded += target[i];
        }
    }
    if (const size_t hash = decoded.find('#'); hash != std::string::npos)
        decoded.resize(hash);
    const QString shown = QString::fromStdString(target);
    if (decoded.empty() || decoded.find('\\') != std::string::npos ||
        decoded.find('\0') != std::string::npos || decoded.find(':') != std::string::npos)
        bad(u"недопустимая ссылка на часть «%1»"_s.arg(shown));
    const std::string path = decoded.front() == '/' ? decoded.substr(1) : baseDir + decoded;
    std::vector<std::string> segments;
    size_t from = 0;
    while (from <= path.size()) {
        size_t slash = path.find('/', from);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string segment = path.substr(from, slash - from);
        if (segment == "..") {
            if (segments.empty())
                bad(u"ссылка за пределы книги «%1»"_s.arg(shown));
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        from = slash + 1;
    }
    std::string out;
    for (const std::string& s : segments) {
        if (!out.empty())
            out += '/';
        out += s;
    }
    if (out.empty())
        bad(u"недопустимая ссылка на часть «%1»"_s.arg(shown));
    return out;
}

struct Rel {
    std::string id;
    std::string type;
    std::string target; // resolved part name
    pugi::xml_node node;
};

bool isXmlName(const std::string& name)
{
    return endsWith(name, ".xml") || endsWith(name, ".rels");
}

class Loader {
public:
    Loader(Source& source, WorkbookModel& model) : src_(source), m_(model) {}

    void run()
    {
        const std::string typesName = need("[Content_Types].xml");
        parseXml(m_.contentTypes, src_.read(typesName), typesName, m_.limits.maxDepth);
        for (pugi::xml_node n : m_.contentTypes.document_element().children()) {
            const std::string type = attr(n, "ContentType").value();
            if (type.find("macroEnabled") != std::string::npos ||
                type.find("vbaProject") != std::string::npos)
                macros();
        }
        loaded_.insert(typesName);

        std::string workbookPart;
        for (const Rel& rel : relsFor("", nullptr)) {
            if (endsWith(rel.type, "/officeDocument") && workbookPart.empty())
                workbookPart = rel.target;
            else
                queue_.push_back(rel.target);
        }
        if (workbookPart.empty())
            bad(u"нет основной части книги"_s);
        loadWorkbook(need(workbookPart));
        drain();
    }

private:
    std::string need(const std::string& name)
    {
        if (auto actual = src_.find(name))
            return *actual;
        bad(u"нет части %1"_s.arg(QString::fromStdString(name)));
    }

    // Reads the relationships of a part (if it has any), checking them; the
    // part itself is kept raw unless dom is given.
    std::vector<Rel> relsFor(const std::string& part, pugi::xml_document* dom)
    {
        std::vector<Rel> out;
        const auto name = src_.find(relsOf(part));
        if (!name) {
            if (part.empty())
                bad(u"нет части _rels/.rels"_s);
            return out;
        }
        pugi::xml_document local;
        pugi::xml_document& doc = dom ? *dom : local;
        std::string bytes = src_.read(*name);
        parseXml(doc, bytes, *name, m_.limits.maxDepth);
        loaded_.insert(*name);
        if (dom)
            m_.workbookRelsPart = *name;
        else
            m_.rawParts[*name] = std::move(bytes);
        if (part.empty())
            m_.rootRelsPart = *name;
        const std::string base = dirOf(part);
        std::set<std::string> ids;
        for (pugi::xml_node n : doc.document_element().children()) {
            if (localName(n.name()) != "Relationship")
                continue;
            Rel rel;
            rel.id = attr(n, "Id").value();
            // One Id, two targets: whichever a reader takes, the other part
            // is left behind while something still points at it.
            if (!ids.insert(rel.id).second)
                bad(u"две связи с одним идентификатором «%1» в части %2"_s.arg(
                    QString::fromStdString(rel.id), QString::fromStdString(*name)));
            rel.type = attr(n, "Type").value();
            rel.node = n;
            if (std::string_view(attr(n, "TargetMode").value()) == "External")
                bad(u"внешняя ссылка «%1» не допускается"_s.arg(
                    QString::fromUtf8(attr(n, "Target").value())));
            if (endsWith(rel.type, "/vbaProject") || endsWith(rel.type, "/xlMacrosheet") ||
                endsWith(rel.type, "/xlIntlMacrosheet"))
                macros();
            rel.target = need(resolveTarget(base, attr(n, "Target").value()));
            out.push_back(std::move(rel));
        }
        return out;
    }

    void loadWorkbook(const std::string& part)
    {
        m_.workbookPart = part;
        loaded_.insert(part);
        parseXml(m_.workbook, src_.read(part), part, m_.limits.maxDepth);
        const pugi::xml_node root = m_.workbook.document_element();
        if (localName(root.name()) != "workbook")
            bad(u"основная часть не является книгой"_s);
        const std::string v = attr(child(root, "workbookPr"), "date1904").value();
        m_.date1904 = v == "1" || v == "true";

        std::vector<Rel> rels = relsFor(part, &m_.workbookRels);
        std::map<std::string, const Rel*> byId;
        for (const Rel& rel : rels)
            byId[rel.id] = &rel;
        for (const Rel& rel : rels) {
            if (endsWith(rel.type, "/styles") && m_.stylesPart.empty()) {
                m_.stylesPart = rel.target;
                loaded_.insert(rel.target);
                m_.styles.load(src_.read(rel.target), rel.target, m_.limits.maxDepth);
                enqueueRels(rel.target);
            } else if (endsWith(rel.type, "/sharedStrings") && m_.stringsPart.empty()) {
                m_.stringsPart = rel.target;
                loaded_.insert(rel.target);
                m_.strings.load(src_.read(rel.target), rel.target, m_.limits.maxDepth);
                m_.loadedStrings = m_.strings.size();
            }
        }
        if (m_.stylesPart.empty()) {
            // A workbook may come without styles: give it the default ones.
            m_.stylesPart = dirOf(part) + "styles.xml";
            if (src_.find(m_.stylesPart))
                bad(u"часть стилей не связана с книгой"_s);
            m_.styles.load(kBlankStyles, m_.stylesPart, m_.limits.maxDepth);
            pugi::xml_node n = m_.workbookRels.document_element().append_child("Relationship");
            n.append_attribute("Id").set_value(freshId().c_str());
            n.append_attribute("Type").set_value(kStylesRel);
            n.append_attribute("Target").set_value("styles.xml");
        }

        std::set<std::string> sheetTargets;
        for (pugi::xml_node s : child(root, "sheets").children()) {
            if (localName(s.name()) != "sheet")
                continue;
            // Sheet names reach file names and formulas: a template's own must
            // follow the same rules as the names the reports give.
            try {
                checkSheetName(QString::fromUtf8(s.attribute("name").value()));
            } catch (const Error& e) {
                bad(e.message());
            }
            auto it = byId.find(attr(s, "id").value());
            if (it == byId.end())
                bad(u"лист «%1» без связанной части"_s.arg(QString::fromUtf8(s.attribute("name").value())));
            const Rel& rel = *it->second;
            if (!endsWith(rel.type, "/worksheet"))
                continue; // chart sheets and the like are kept as they are
            if (!sheetTargets.insert(rel.target).second)
                bad(u"два листа ссылаются на одну часть"_s);
            auto sheet = std::make_unique<SheetModel>();
            sheet->partName = rel.target;
            sheet->entry = s;
            loaded_.insert(rel.target);
            loadSheet(*sheet, src_.pull(rel.target), m_);
            enqueueRels(rel.target);
            m_.sheets.push_back(std::move(sheet));
        }
        if (m_.sheets.empty())
            bad(u"в книге нет рабочих листов"_s);

        for (const Rel& rel : rels) {
            if (endsWith(rel.type, "/calcChain")) {
                // The calculation chain is a cache; readers rebuild it.
                loaded_.insert(rel.target);
                m_.workbookRels.document_element().remove_child(rel.node);
            } else if (!loaded_.count(rel.target)) {
                queue_.push_back(rel.target);
            }
        }
    }

    std::string freshId()
    {
        std::set<std::string> ids;
        for (pugi::xml_node n : m_.workbookRels.document_element().children())
            ids.insert(attr(n, "Id").value());
        for (int i = 1;; ++i) {
            std::string id = "rId" + std::to_string(i);
            if (!ids.count(id))
                return id;
        }
    }

    void enqueueRels(const std::string& part)
    {
        for (const Rel& rel : relsFor(part, nullptr))
            queue_.push_back(rel.target);
    }

    void drain()
    {
        while (!queue_.empty()) {
            const std::string part = queue_.front();
            queue_.pop_front();
            if (loaded_.count(part))
                continue;
            loaded_.insert(part);
            std::string bytes = src_.read(part);
            if (isXmlName(part)) {
                pugi::xml_document check;
                parseXml(check, bytes, part, m_.limits.maxDepth);
            }
            m_.rawParts[part] = std::move(bytes);
            enqueueRels(part);
        }
    }

    Source& src_;
    WorkbookModel& m_;
    std::set<std::string> loaded_;
    std::deque<std::string> queue_;
};

void finishLoad(WorkbookModel& m)
{
    for (auto& sheet : m.sheets)
        m.handles.emplace_back(m.makeHandle(sheet.get()));
}

void setOverride(pugi::xml_node types, const std::string& part, const char* contentType)
{
    const std::string name = "/" + part;
    for (pugi::xml_node n : types.children()) {
        if (localName(n.name()) == "Override" &&
            QString::fromUtf8(attr(n, "PartName").value())
                    .compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) {
            attr(n, "ContentType").set_value(contentType);
            return;
        }
    }
    pugi::xml_node n = types.append_child((prefixOf(types) + "Override").c_str());
    n.append_attribute("PartName").set_value(name.c_str());
    n.append_attribute("ContentType").set_value(contentType);
}

} // namespace
} // namespace detail

Workbook::Workbook(std::unique_ptr<detail::WorkbookModel> model) : d_(std::move(model)) {}
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

Workbook Workbook::blank()
{
    return blank(1);
}

Workbook Workbook::blank(int sheets)
{
    if (sheets < 1 || sheets > 255)
        throw Error(u"Неверное число листов книги: %1"_s.arg(sheets));
    auto model = std::make_unique<detail::WorkbookModel>();
    detail::MemorySource source;
    source.parts["[Content_Types].xml"] = detail::kBlankTypes;
    source.parts["_rels/.rels"] = detail::kBlankRootRels;
    source.parts["xl/workbook.xml"] = detail::kBlankWorkbook;
    source.parts["xl/_rels/workbook.xml.rels"] = detail::kBlankWorkbookRels;
    source.parts["xl/worksheets/sheet1.xml"] = detail::kBlankSheet;
    source.parts["xl/styles.xml"] = detail::kBlankStyles;
    source.parts["xl/sharedStrings.xml"] = detail::kBlankStrings;
    // Further sheets "ЛистN", each a part of its own after the first one's
    // relationships (rId1 to rId3 are taken).
    std::string& types = source.parts["[Content_Types].xml"];
    std::string& book = source.parts["xl/workbook.xml"];
    std::string& rels = source.parts["xl/_rels/workbook.xml.rels"];
    for (int n = 2; n <= sheets; ++n) {
        const std::string part = "worksheets/sheet" + std::to_string(n) + ".xml";
        const std::string id = "rId" + std::to_string(n + 2);
        types.insert(types.rfind("</Types>"),
                     "<Override PartName=\"/xl/" + part +
                         "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
                         "worksheet+xml\"/>");
        book.insert(book.rfind("</sheets>"), "<sheet name=\"Лист" + std::to_string(n) + "\" sheetId=\"" +
                                                 std::to_string(n) + "\" r:id=\"" + id + "\"/>");
        rels.insert(
            rels.rfind("</Relationships>"),
            "<Relationship Id=\"" + id +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"" +
                part + "\"/>");
        std::string sheet = detail::kBlankSheet;
        const std::string selected = " tabSelected=\"1\"";
        sheet.erase(sheet.find(selected), selected.size());
        source.parts["xl/" + part] = sheet;
    }
    detail::Loader(source, *model).run();
    detail::finishLoad(*model);
    return Workbook(std::move(model));
}

Workbook Workbook::open(const QString& path, const LoadLimits& limits)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xlsm"_s || suffix == u"xltm"_s || suffix == u"xlsb"_s)
        detail::macros();
    auto model = std::make_unique<detail::WorkbookModel>();
    model->limits = limits;
    detail::FileSource source(path, limits);
    detail::Loader(source, *model).run();
    detail::finishLoad(*model);
    return Workbook(std::move(model));
}

int Workbook::sheetCount() const
{
    return static_cast<int>(d_->handles.size());
}

Worksheet& Workbook::sheet(int index)
{
    if (index < 0 || index >= sheetCount())
        throw Error(u"В книге нет листа с номером %1"_s.arg(index + 1));
    return *d_->handles[static_cast<size_t>(index)];
}

const Worksheet& Workbook::sheet(int index) const
{
    return const_cast<Workbook*>(this)->sheet(index);
}

int Workbook::truncatedTexts() const
{
    return d_->truncated;
}

namespace {
std::atomic<int> saveLevel{Workbook::kDefaultDeflateLevel};
} // namespace

void Workbook::setDeflateLevel(int level)
{
    saveLevel = std::clamp(level, 0, 9);
}

int Workbook::deflateLevel()
{
    return saveLevel;
}

void Workbook::setWriteFunction(WriteFunction write)
{
    detail::setWriteFunction(write);
}

void Workbook::save(const QString& path) const
{
    detail::WorkbookModel& m = *d_;

    // Shared strings: written when the template had them or text was added.
    pugi::xml_node relsRoot = m.workbookRels.document_element();
    if (m.stringsPart.empty() && m.strings.size() > 0) {
        std::string name = detail::dirOf(m.workbookPart) + "sharedStrings.xml";
        for (int i = 2; m.rawParts.count(name); ++i)
            name = detail::dirOf(m.workbookPart) + "sharedStrings" + std::to_string(i) + ".xml";
        m.stringsPart = name;
        std::set<std::string> ids;
        for (pugi::xml_node n : relsRoot.children())
            ids.insert(detail::attr(n, "Id").value());
        std::string id;
        for (int i = 1; id.empty() || ids.count(id); ++i)
            id = "rId" + std::to_string(i);
        pugi::xml_node n = relsRoot.append_child((detail::prefixOf(relsRoot) + "Relationship").c_str());
        n.append_attribute("Id").set_value(id.c_str());
        n.append_attribute("Type").set_value(detail::kStringsRel);
        n.append_attribute("Target").set_value(name.substr(detail::dirOf(m.workbookPart).size()).c_str());
    }

    if (m.hasFormulas) {
        // Values under formulas may have changed: have the reader recalculate.
        pugi::xml_node root = m.workbook.document_element();
        pugi::xml_node calc = detail::child(root, "calcPr");
        if (!calc) {
            pugi::xml_node after;
            for (const char* name : {"sheets", "functionGroups", "externalReferences", "definedNames"})
                if (pugi::xml_node n = detail::child(root, name))
                    after = n;
            calc = root.insert_child_after((detail::prefixOf(root) + "calcPr").c_str(), after);
        }
        (calc.attribute("fullCalcOnLoad") ? calc.attribute("fullCalcOnLoad")
                                          : calc.append_attribute("fullCalcOnLoad"))
            .set_value("1");
    }

    std::set<std::string> saved;
    for (const auto& [name, bytes] : m.rawParts)
        saved.insert(name);
    saved.insert(m.workbookPart);
    saved.insert(m.workbookRelsPart);
    saved.insert(m.stylesPart);
    if (!m.stringsPart.empty())
        saved.insert(m.stringsPart);
    for (auto& sheet : m.sheets)
        saved.insert(sheet->partName);

    // Content types: only for parts that are written; a template's type becomes a workbook's.
    pugi::xml_document types;
    types.reset(m.contentTypes);
    pugi::xml_node root = types.document_element();
    std::set<std::string> savedFolded;
    for (const std::string& s : saved)
        savedFolded.insert(QString::fromStdString("/" + s).toCaseFolded().toStdString());
    for (pugi::xml_node n = root.first_child(); n;) {
        pugi::xml_node next = n.next_sibling();
        if (detail::localName(n.name()) == "Override" &&
            !savedFolded.count(
                QString::fromUtf8(detail::attr(n, "PartName").value()).toCaseFolded().toStdString()))
            root.remove_child(n);
        n = next;
    }
    bool relsDefault = false;
    for (pugi::xml_node n : root.children())
        if (detail::localName(n.name()) == "Default" &&
            QString::fromUtf8(detail::attr(n, "Extension").value()).compare(u"rels"_s, Qt::CaseInsensitive) ==
                0)
            relsDefault = true;
    if (!relsDefault) {
        pugi::xml_node n = root.prepend_child((detail::prefixOf(root) + "Default").c_str());
        n.append_attribute("Extension").set_value("rels");
        n.append_attribute("ContentType").set_value(detail::kRelsType);
    }
    detail::setOverride(root, m.workbookPart, detail::kSheetMainType);
    detail::setOverride(root, m.stylesPart, detail::kStylesType);
    if (!m.stringsPart.empty())
        detail::setOverride(root, m.stringsPart, detail::kStringsType);
    for (auto& sheet : m.sheets)
        detail::setOverride(root, sheet->partName, detail::kWorksheetType);

    // The entries in the order that content sniffing (and a reader that
    // streams the archive) expects: the content types first, then the
    // relationships, the workbook and its styles, whatever else the template
    // brought, and the large parts, sheets and shared strings, last.
    detail::PackageWriter writer(deflateLevel());
    writer.add("[Content_Types].xml", detail::serialize(types));
    writer.add(m.rootRelsPart, m.rawParts.at(m.rootRelsPart));
    writer.add(m.workbookRelsPart, detail::serialize(m.workbookRels));
    writer.add(m.workbookPart, detail::serialize(m.workbook));
    // Rows filled while the sheets are written may add styles (a date's
    // format): the styles then follow the sheets.
    const bool filled =
        std::any_of(m.sheets.begin(), m.sheets.end(), [](const auto& sheet) { return bool(sheet->fill); });
    if (!filled)
        writer.add(m.stylesPart, m.styles.save());
    for (const auto& [name, bytes] : m.rawParts)
        if (name != m.rootRelsPart)
            writer.add(name, bytes);
    for (auto& sheet : m.sheets)
        detail::decideOrientation(*sheet, m.styles.maxDigitWidth());
    for (auto& sheet : m.sheets)
        writer.addStream(sheet->partName, detail::sheetStream(*sheet, m.styles, m.strings));
    if (filled)
        writer.addStream(m.stylesPart, detail::lateStream([&m] { return m.styles.save(); }));
    if (!m.stringsPart.empty())
        writer.addStream(m.stringsPart, detail::stringsStream(m.strings));

    writer.save(path);
}

} // namespace rt::xlsx
