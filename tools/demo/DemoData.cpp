// Filling the demo register: the supervisors, the branches and the organisations
// with their detail rows, written in one transaction.

#include "DemoData.h"
#include "DemoInternal.h"

#include "data/CodeLists.h"

#include <QList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace admin::demodata {

using namespace detail;

namespace {

// Document kinds: bit of organisations.doctypes and the documents.doctype
// code for the same kind (the two numberings differ for photo and sound).
constexpr std::array<std::array<int, 2>, 10> KindCodes{{
    {0, 1},  // управл.
    {1, 2},  // л/с
    {2, 3},  // кино
    {3, 5},  // фоно
    {4, 4},  // фото
    {5, 6},  // видео
    {6, 7},  // НТД
    {7, 8},  // МЧД
    {8, 9},  // м-ф подл.
    {9, 10}, // другие
}};

QVariant yearOrNull(int year)
{
    return year > 0 ? QVariant(year) : QVariant();
}

const QString OrgColumns[] = {
    u"branch"_s,
    u"subbranch"_s,
    u"num"_s,
    u"code"_s,
    u"shortname"_s,
    u"address"_s,
    u"date_of_origin"_s,
    u"ownership"_s,
    u"profile"_s,
    u"form_recieve"_s,
    u"director"_s,
    u"vicedirector"_s,
    u"arch_responsible"_s,
    u"notes"_s,
    u"doctypes"_s,
    u"kurator_id"_s,
    u"nextcheck"_s,
    u"arch_address"_s,
    u"arch_area"_s,
    u"arch_fondcount"_s,
    u"arch_workload"_s,
    u"arch_staff"_s,
    u"date_regulation"_s,
    u"date_komission"_s,
    u"date_instruction"_s,
    u"date_nomenclature"_s,
    u"date_description"_s,
    u"year_description_ls"_s,
    u"date_movement"_s,
    u"year_transfer_ls"_s,
    u"store_years"_s,
    u"storage"_s,
    u"heating"_s,
    u"stellage"_s,
    u"boards"_s,
    u"fire_signals"_s,
    u"intr_signals"_s,
    u"reading_hall"_s,
    u"th_regime"_s,
    u"hist_refer"_s,
};
constexpr int OrgColumnCount = int(std::size(OrgColumns));

QString insertSql(const QString& table, const QStringList& columns)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << u"?%1"_s.arg(i + 1);
    QStringList quoted;
    for (const QString& c : columns)
        quoted << u'"' + c + u'"';
    return u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table, quoted.join(u", "_s), marks.join(u", "_s));
}

void run(rt::Statement& st, const QVariantList& values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        st.bind(int(i + 1), values[i]);
    st.exec();
    st.reset();
}

struct SubRef {
    int branchId;
    int branchCode;
    int subId;
    int subCode;
    const SubBranch* def;
    int lastNum = 0;
};

struct Check {
    int type;
    QDate date;
    QVariant result;
    QVariant due;
    QString recommendation;
};

// Branches and their sub-branches, coded 1, 2, ... among their siblings.
std::vector<SubRef> insertClassifier(rt::Connection& db, Counts& counts)
{
    std::vector<SubRef> subs;
    rt::Statement st = db.prepare(insertSql(u"branches"_s, {u"title"_s, u"code"_s, u"parent_id"_s}));
    int branchCode = 0;
    for (const Branch& b : classifier()) {
        run(st, {b.title, ++branchCode, 0});
        const int branchId = int(db.lastInsertRowId());
        ++counts.branches;
        int subCode = 0;
        for (const SubBranch& s : b.subs) {
            run(st, {s.title, ++subCode, branchId});
            subs.push_back({branchId, branchCode, int(db.lastInsertRowId()), subCode, &s});
            ++counts.subBranches;
        }
    }
    return subs;
}

} // namespace

void addClassifier(rt::Connection& db)
{
    // Inside the caller's transaction when there is one (init on a server
    // makes the tables and the classifier in one).
    std::optional<rt::Transaction> tx;
    if (!db.inTransaction())
        tx.emplace(db);
    Counts counts;
    insertClassifier(db, counts);
    if (tx)
        tx->commit();
}

Counts fill(rt::Connection& db, const Options& options)
{
    Rng rng(options.seed);
    Counts counts;
    const QDate today = options.today;
    const int year = today.year();

    rt::Transaction tx(db);

    // Supervisors.
    std::vector<int> visorIds;
    std::vector<QString> visorNames;
    {
        rt::Statement st = db.prepare(insertSql(u"supervisors"_s, {u"name"_s, u"position"_s}));
        for (const SupervisorDef& s : supervisorDefs()) {
            run(st, {s.name, s.position});
            visorIds.push_back(int(db.lastInsertRowId()));
            visorNames.push_back(s.name);
            ++counts.supervisors;
        }
    }

    std::vector<SubRef> subs = insertClassifier(db, counts);

    QStringList orgColumns;
    for (const QString& c : OrgColumns)
        orgColumns << c;
    rt::Statement insOrg = db.prepare(insertSql(u"organisations"_s, orgColumns));
    rt::Statement insDoc = db.prepare(insertSql(
        u"documents"_s, {u"org_id"_s, u"doctype"_s, u"total"_s, u"date_s"_s, u"date_e"_s, u"epmk_total"_s,
                         u"epmk_date_s"_s, u"epmk_date_e"_s, u"stored_overdue"_s, u"units_per_year"_s}));
    rt::Statement insLoss =
        db.prepare(insertSql(u"losses"_s, {u"org_id"_s, u"count"_s, u"date1"_s, u"date2"_s, u"caption"_s,
                                           u"reason"_s, u"action"_s}));
    rt::Statement insCheck =
        db.prepare(insertSql(u"events"_s, {u"org_id"_s, u"type"_s, u"date"_s, u"result"_s, u"due"_s,
                                           u"executive"_s, u"recommendation"_s}));
    rt::Statement insSeminar =
        db.prepare(insertSql(u"seminars"_s, {u"org_id"_s, u"date"_s, u"topic"_s, u"person"_s}));
    rt::Statement insName =
        db.prepare(insertSql(u"names"_s, {u"org_id"_s, u"fullname"_s, u"date_s"_s, u"date_e"_s}));

    // Sub-branches get organisations unevenly: schools and administrations
    // are many, theatres few.
    std::vector<int> weights;
    int totalWeight = 0;
    for (size_t i = 0; i < subs.size(); ++i) {
        weights.push_back(1 + rng.below(6) + int(subs[i].def->names.size()));
        totalWeight += weights.back();
    }

    QVariantList v;
    v.reserve(OrgColumnCount);
    const QDate earliestCheck = today.addYears(-10);
    const qint64 checkSpan = earliestCheck.daysTo(today) - 1;

    for (int n = 0; n < options.organisations; ++n) {
        int pickWeight = rng.below(totalWeight);
        size_t si = 0;
        while (pickWeight >= weights[si])
            pickWeight -= weights[si++];
        SubRef& sub = subs[si];
        const int num = ++sub.lastNum;
        const QString code = u"%1.%2-%3"_s.arg(sub.branchCode, 2, 10, QChar(u'0'))
                                 .arg(sub.subCode, 2, 10, QChar(u'0'))
                                 .arg(num);

        const QString& pattern = rng.pick(sub.def->names);
        const Place& place = rng.pick(pattern.contains(u"г. {t}"_s) ? towns() : places());
        const QString shortname = organisationName(rng, pattern, place);
        int ownership = sub.def->ownership;
        if (rng.chance(8))
            ownership = rng.between(1, 4);
        const int store = storeYears(rng, ownership);

        int profile = ownership == 1 ? (rng.chance(30) ? 1 : 2) : ownership == 2 ? 2 : 3;
        if (ownership == 4)
            profile = rng.chance(60) ? 3 : rng.chance(75) ? 2 : 5;
        if (rng.chance(5))
            profile = 4;

        // Founded between 1920 and three years ago; older ones more often.
        QDate origin;
        if (!rng.chance(8)) {
            const int y = rng.chance(60) ? rng.between(1920, 1990) : rng.between(1991, year - 3);
            origin = QDate(y, rng.between(1, 12), rng.between(1, 28));
        }
        const int founded = origin.isValid() ? origin.year() : 0;
        const int start = founded > 0 ? founded : rng.between(1950, year - 5);

        int doctypes = rng.chance(8) ? 1 : 3;
        for (int bit = 2; bit <= 9; ++bit) {
            if (rng.chance(bit == 6 ? 12 : 5))
                doctypes |= 1 << bit;
        }

        const bool transferDebtor = rng.chance(22);
        const int movement = transferYear(rng, year, start, store, transferDebtor);
        const int transferLs = (doctypes & 2) ? transferYear(rng, year, start, store,
                                                             transferDebtor ? rng.chance(60) : rng.chance(10))
                                              : 0;
        auto describedYear = [&](int debtorPercent) {
            if (start > year - 3 || rng.chance(5))
                return 0;
            if (rng.chance(debtorPercent))
                return std::max(start, year - 4 - rng.below(10));
            return year - 1 - rng.below(3);
        };
        const int description = describedYear(25);
        const int descriptionLs = (doctypes & 2) ? describedYear(20) : 0;
        auto approvalYear = [&](int emptyPercent, int oldPercent) {
            if (rng.chance(emptyPercent))
                return 0;
            const int y =
                rng.chance(oldPercent) ? rng.between(year - 15, year - 5) : rng.between(year - 4, year);
            return std::max(y, start);
        };
        const int nomenclature = approvalYear(15, 25);
        const int instruction = approvalYear(20, 30);
        const int regulation = approvalYear(25, 30);
        const int komission = approvalYear(25, 30);

        // Checks: past ones have a result; a planned one lies ahead and has none.
        QList<Check> checks;
        const int pastChecks = std::array{0, 0, 0, 1, 1, 1, 1, 2, 2, 3}[size_t(rng.below(10))];
        for (int c = 0; c < pastChecks; ++c) {
            Check ch;
            ch.type = rng.between(1, 3);
            ch.date = earliestCheck.addDays(rng.below(int(checkSpan)));
            const bool good = rng.chance(80);
            ch.result = good ? 1 : 2;
            if (!good)
                ch.due = ch.date.addMonths(rng.between(3, 6)).toString(u"dd.MM.yyyy"_s);
            if (!good || rng.chance(40))
                ch.recommendation = rng.pick(good ? goodRecommendations() : badRecommendations());
            checks.push_back(ch);
        }
        if (rng.chance(10)) {
            Check planned;
            planned.type = rng.between(1, 3);
            planned.date = today.addDays(rng.between(1, 365));
            checks.push_back(planned);
        }
        QDate nextcheck;
        for (const Check& ch : checks) {
            if (!ch.result.isNull() && (!nextcheck.isValid() || nextcheck < ch.date))
                nextcheck = ch.date;
        }

        const size_t visor = size_t(rng.below(int(visorIds.size())));
        const QString orgAddress = address(rng, place);
        const int storage = std::array{0, 0, 1, 1, 1, 2, 2, 3, 4, 5, 6, 6, 6, 8, 9}[size_t(rng.below(15))];
        const bool room = storage > 0;
        const History hist = history(rng, shortname, founded, year);
        const int formReceive = std::array{0, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3}[size_t(rng.below(11))];

        v.clear();
        v << sub.branchId << sub.subId << num << code << shortname << orgAddress
          << (origin.isValid() ? QVariant(origin) : QVariant()) << ownership << profile
          << (formReceive > 0 ? QVariant(formReceive) : QVariant()) << personName(rng, rng.chance(40))
          << (rng.chance(50) ? QVariant(personName(rng, rng.chance(50))) : QVariant())
          << (rng.chance(85) ? QVariant(personName(rng, rng.chance(85))) : QVariant())
          << (rng.chance(50) ? QVariant(phoneNotes(rng)) : QVariant()) << doctypes << visorIds[visor]
          << (nextcheck.isValid() ? QVariant(nextcheck) : QVariant());
        const int archAddressKind = rng.below(10);
        v << (archAddressKind < 7   ? QVariant(orgAddress)
              : archAddressKind < 9 ? QVariant(address(rng, place))
                                    : QVariant());
        v << (room ? QVariant(rng.between(60, 800) / 10.0) : QVariant())
          << (rng.chance(85) ? 1 : rng.between(2, 3))
          << (room ? QVariant(10 * rng.between(1, 10)) : QVariant())
          << std::array{0, 0, 1, 1, 1, 1, 2, 3}[size_t(rng.below(8))] << yearOrNull(regulation)
          << yearOrNull(komission) << yearOrNull(instruction) << yearOrNull(nomenclature)
          << yearOrNull(description) << yearOrNull(descriptionLs) << yearOrNull(movement)
          << yearOrNull(transferLs) << store << storage
          << (room ? QVariant(std::array{0, 1, 1, 1, 1, 1, 1, 2, 2}[size_t(rng.below(9))]) : QVariant())
          << (room ? QVariant(rng.between(1, 3)) : QVariant()) << rng.between(0, 3) << int(rng.chance(70))
          << int(rng.chance(50)) << int(rng.chance(15)) << int(rng.chance(room ? 45 : 5))
          << (hist.note.isEmpty() ? QVariant() : QVariant(hist.note));
        run(insOrg, v);
        const qlonglong orgId = db.lastInsertRowId();
        ++counts.organisations;

        // Documents, one row per kind the organisation produces (most kinds).
        const int unitsPerYear = rng.between(5, 60);
        for (const auto& [bit, doctype] : KindCodes) {
            if (!(doctypes & (1 << bit)) || (bit > 1 && rng.chance(30)))
                continue;
            const int perYear = bit <= 1 ? unitsPerYear / (bit + 1) + 1 : rng.between(1, 10);
            const int first = std::max(start, 1930);
            const int last = year - 1;
            const int total = perYear * std::max(1, last - first + 1);
            const int described = bit == 1 ? descriptionLs : description;
            const int epmkTotal = described > 0 ? total * rng.between(40, 100) / 100 : 0;
            const int moved = bit == 1 ? transferLs : movement;
            const int overdue =
                (store != codes::StoreUntilLiquidation && moved > 0 && moved < year - 1 - store)
                    ? perYear * (year - 1 - store - moved)
                    : 0;
            run(insDoc,
                {orgId, doctype, total, first, last, epmkTotal, epmkTotal > 0 ? QVariant(first) : QVariant(),
                 epmkTotal > 0 ? QVariant(std::max(first, described)) : QVariant(), overdue, perYear});
            ++counts.documents;
        }
        // Municipal administrations keep household books.
        if (ownership == 3 && sub.def->title == u"Органы местного самоуправления"_s && rng.chance(40)) {
            const int total = rng.between(20, 400);
            run(insDoc, {orgId, 11, total, std::max(start, 1950), year - 1, total, std::max(start, 1950),
                         year - 1 - rng.below(5), 0, rng.between(1, 20)});
            ++counts.documents;
        }

        if (rng.chance(6)) {
            for (int l = rng.between(1, 2); l > 0; --l) {
                const int from = rng.between(start, std::max(start, year - 2));
                const int to = std::min(year - 1, from + rng.below(10));
                run(insLoss, {orgId, rng.between(1, 40), QString::number(from), QString::number(to),
                              rng.pick(lossCaptions()), rng.pick(lossReasons()), rng.pick(lossActions())});
                ++counts.losses;
            }
        }

        for (const Check& ch : checks) {
            run(insCheck, {orgId, ch.type, ch.date, ch.result, ch.due, visorNames[visor],
                           ch.recommendation.isEmpty() ? QVariant() : QVariant(ch.recommendation)});
            ++counts.checks;
        }

        if (rng.chance(20)) {
            for (int s = rng.between(1, 2); s > 0; --s) {
                const QDate d = earliestCheck.addDays(rng.below(int(checkSpan)));
                run(insSeminar,
                    {orgId, d.toString(u"dd.MM.yyyy"_s), rng.pick(seminarTopics()), rng.pick(visorNames)});
                ++counts.seminars;
            }
        }

        for (const History::Name& name : hist.names) {
            run(insName, {orgId, name.fullname, QString::number(name.from), QString::number(name.to)});
            ++counts.renamings;
        }
    }

    tx.commit();
    return counts;
}

} // namespace admin::demodata
