#include "data/exchange/EacExport.h"

#include "data/CodeLists.h"
#include "data/NameRules.h"
#include "data/exchange/EacHistory.h"
#include "data/exchange/EacRecord.h"
#include "runtime/core/Progress.h"
#include "runtime/sqlite/Sqlite.h"
#include "runtime/xlsx/ZipWriter.h"

#include <QHash>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace exchange {

namespace {

struct Branch {
    QString title;
    qlonglong code = 0;
    qlonglong parent = 0;
};

QHash<qlonglong, Branch> readBranches(rt::Connection& db)
{
    QHash<qlonglong, Branch> branches;
    rt::Statement st = db.prepare(u"SELECT id, title, code, parent_id FROM branches"_s);
    while (st.step())
        branches.insert(st.int64(0), {st.text(1), st.int64(2), st.int64(3)});
    return branches;
}

// "01 Промышленность" for a branch, "01.02 Машиностроение" for a sub-branch.
QString branchText(const QHash<qlonglong, Branch>& branches, qlonglong id)
{
    const auto it = branches.constFind(id);
    if (it == branches.cend())
        return {};
    QString code = codes::branchCodeText(it->code);
    if (it->parent != 0) {
        const auto parent = branches.constFind(it->parent);
        if (parent != branches.cend())
            code = codes::branchCodeText(parent->code) + u'.' + code;
    }
    return (code + u' ' + it->title).trimmed();
}

QHash<qlonglong, QString> readSupervisors(rt::Connection& db)
{
    QHash<qlonglong, QString> names;
    rt::Statement st = db.prepare(u"SELECT id, name FROM supervisors"_s);
    while (st.step())
        names.insert(st.int64(0), st.text(1));
    return names;
}

QString codeText(const codes::List& list, const rt::Statement& st, int column)
{
    return st.columnClass(column) == rt::StorageClass::Null ? QString()
                                                            : codes::textOf(list, int(st.int64(column)));
}

// Every organisation with its former names, in id order.
QList<EacOrganisation> readOrganisations(rt::Connection& db)
{
    const QHash<qlonglong, Branch> branches = readBranches(db);
    const QHash<qlonglong, QString> supervisors = readSupervisors(db);

    QList<EacOrganisation> orgs;
    QHash<qlonglong, qsizetype> index;
    rt::Statement st = db.prepare(
        u"SELECT id, code, shortname, address, arch_address, date_of_origin, branch, subbranch, kurator_id, "
        u"profile, ownership, hist_refer FROM organisations ORDER BY id"_s);
    while (st.step()) {
        EacOrganisation org;
        org.id = st.int64(0);
        org.code = st.text(1);
        org.name = st.text(2);
        org.address = st.text(3);
        org.archiveAddress = st.text(4);
        org.dateOfOrigin = st.text(5);
        org.branch = branchText(branches, st.int64(6));
        org.subbranch = branchText(branches, st.int64(7));
        org.supervisor = supervisors.value(st.int64(8));
        org.profile = codeText(codes::profile(), st, 9);
        org.ownership = codeText(codes::ownership(), st, 10);
        org.history = st.text(11);
        index.insert(org.id, orgs.size());
        orgs.append(std::move(org));
    }

    rt::Statement names =
        db.prepare(u"SELECT org_id, fullname, date_s, date_e FROM names ORDER BY org_id, id"_s);
    while (names.step()) {
        const auto it = index.constFind(names.int64(0));
        if (it != index.cend())
            orgs[*it].formerNames.append({names.text(1), names.text(2), names.text(3)});
    }

    QHash<qlonglong, QList<MaintenanceEvent>> history = readMaintenanceHistory(db);
    for (EacOrganisation& org : orgs)
        if (const auto it = history.find(org.id); it != history.end())
            org.changes = std::move(*it);
    return orgs;
}

// A former name of one organisation that is another's current name: the one
// that bore it before is the predecessor of the one that bears it now.
void linkRenamings(QList<EacOrganisation>& orgs)
{
    QHash<QString, QList<qsizetype>> byName;
    for (qsizetype i = 0; i < orgs.size(); ++i) {
        const QString key = data::nameKey(orgs[i].name);
        if (!key.isEmpty())
            byName[key].append(i);
    }
    for (qsizetype i = 0; i < orgs.size(); ++i) {
        QSet<qsizetype> seen;
        for (const FormerName& former : std::as_const(orgs[i].formerNames)) {
            for (qsizetype j : byName.value(data::nameKey(former.name))) {
                if (j == i || seen.contains(j))
                    continue;
                seen.insert(j);
                orgs[i].related.append({RelatedOrganisation::Successor, orgs[j].code, orgs[j].name});
                orgs[j].related.append({RelatedOrganisation::Predecessor, orgs[i].code, orgs[i].name});
            }
        }
    }
}

// A file name inside the archive: the record id with anything but letters,
// digits, '.', '-' and '_' replaced, unique within the archive.
QString entryName(const EacOrganisation& org, QSet<QString>& used)
{
    QString base;
    for (QChar c : recordId(org))
        base += (c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_') ? c : u'_';
    if (base.isEmpty() || base.startsWith(u'.'))
        base.prepend(u"org"_s);
    QString name = base + u".xml"_s;
    if (used.contains(name))
        name = u"%1_%2.xml"_s.arg(base).arg(org.id);
    used.insert(name);
    return name;
}

} // namespace

int exportEacArchive(rt::Connection& db, const QString& path, const EacExportOptions& options)
{
    QList<EacOrganisation> orgs = readOrganisations(db);
    linkRenamings(orgs);

    QList<qsizetype> order;
    if (options.ids.isEmpty()) {
        for (qsizetype i = 0; i < orgs.size(); ++i)
            order.append(i);
    } else {
        QHash<qlonglong, qsizetype> index;
        for (qsizetype i = 0; i < orgs.size(); ++i)
            index.insert(orgs[i].id, i);
        for (qlonglong id : options.ids)
            if (const auto it = index.constFind(id); it != index.cend())
                order.append(*it);
    }

    const RecordSource source{
        options.agencyName.trimmed().isEmpty() ? DefaultAgencyName : options.agencyName,
        QDateTime::currentDateTime().toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())};
    rt::xlsx::ZipWriter zip;
    QSet<QString> used;
    qint64 done = 0;
    for (qsizetype i : std::as_const(order)) {
        zip.add(entryName(orgs[i], used), eacRecord(orgs[i], source));
        rt::advance(options.progress, ++done, order.size());
    }
    zip.save(path);
    return int(order.size());
}

} // namespace exchange
