#pragma once

// Internal: the generator, the records and the vocabularies shared by the parts
// of the demo register.

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace admin::demodata::detail {

// splitmix64: small, fast and the same on every platform and library (the
// standard distributions are not), so a seed always gives the same register.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // 0 <= result < n (n > 0).
    int below(int n) { return int((next() >> 16) % std::uint64_t(n)); }
    // lo <= result <= hi.
    int between(int lo, int hi) { return hi <= lo ? lo : lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T> const T& pick(const std::vector<T>& v) { return v[size_t(below(int(v.size())))]; }

private:
    std::uint64_t state_;
};

struct SubBranch {
    QString title;
    int ownership;              // the usual form of ownership of its organisations
    std::vector<QString> names; // {n} number, {q} proper name, {t} town
};

struct Branch {
    QString title;
    std::vector<SubBranch> subs;
};

// The sub-branches of each branch, with the name patterns of their organisations.
const std::vector<Branch>& classifier();

struct Place {
    QString town;
    QString district; // empty for a town of regional rank
    int postcode;
};

// Towns and settlements of the region, in the order of cities.dat.
const std::vector<Place>& places();
// Towns of regional rank: the only places a name "... г. <town>" may name.
const std::vector<Place>& towns();
// "ул. Мира, д. 1, Тверь, Тверская область, 170000": street, town, district
// when there is one, region, postcode, as the card's address dialog writes it.
QString address(Rng& rng, const Place& place);

// A surname, first name and patronymic of the given sex.
QString personName(Rng& rng, bool female);

struct SupervisorDef {
    QString name;
    QString position;
};

const std::vector<SupervisorDef>& supervisorDefs();

// An organisation's name from a sub-branch pattern ({n} number, {q} proper name, {t} town).
QString organisationName(Rng& rng, QString s, const Place& place);

struct History {
    struct Name {
        QString fullname;
        int from;
        int to;
    };
    QList<Name> names;
    QString note;
};

// Former names of an organisation founded in the given year (0 = unknown) and
// a historical note that tells the same story.
History history(Rng& rng, const QString& shortname, int founded, int year);

// Telephone, and sometimes the tax number and bank account, for the notes.
QString phoneNotes(Rng& rng);
// Term of keeping records before transfer, following the form of ownership.
int storeYears(Rng& rng, int ownership);
// A transfer year for a term of s years: most organisations are in order
// (transferred up to Y - 1 - s or later), some are behind. 0 = nothing yet.
int transferYear(Rng& rng, int year, int start, int store, bool debtor);

// Texts of the detail rows: losses, seminars and recommendations after a check.
const std::vector<QString>& lossCaptions();
const std::vector<QString>& lossReasons();
const std::vector<QString>& lossActions();
const std::vector<QString>& seminarTopics();
const std::vector<QString>& goodRecommendations();
const std::vector<QString>& badRecommendations();

} // namespace admin::demodata::detail
