// Two programs on one register, each with its own data module: what the
// second save stores and what its user is asked (through the dialog seam),
// for a table of races on organisations, detail rows and supervisors, and
// the rename of a branch.
#include "data/DBModUnit.h"
#include "data/Schema.h"
#include "runtime/ui/Dialogs.h"
#include "support/TestSupport.h"
#include "ui/common/Command.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

class SharedRegister : public test::EngineTest {
protected:
    void SetUp() override
    {
        TDBModData::ConnectFailedDelayMs = 0;
        reg.emplace(engine(), work, [](rt::Connection& db) {
            db.exec(u"INSERT INTO branches (id, title, code, parent_id) VALUES (1, 'Промышленность', 1, 0), "
                    u"(2, 'Машиностроение', 1, 1)"_s);
            db.exec(u"INSERT INTO supervisors (id, name) VALUES (1, 'Петров')"_s);
            db.exec(u"INSERT INTO organisations (id, branch, subbranch, num, code, shortname, director) "
                    u"VALUES (1, 1, 2, 1, '01.01-1', 'Завод', 'Иванов')"_s);
            db.exec(u"INSERT INTO events (id, org_id, type, executive) VALUES (1, 1, 1, 'Смирнова')"_s);
        });
        mine = std::make_unique<TDBModData>();
        theirs = std::make_unique<TDBModData>();
        for (TDBModData* m : {mine.get(), theirs.get()}) {
            ASSERT_FALSE(m->ConnectFailed);
            m->myOrgs->open();
            // Each user has the organisation's card open: it read the row
            // afresh as it opened (the list holds only the columns it shows).
            ASSERT_TRUE(m->myOrgs->rereadCurrentRow());
            m->myChecks->open();
            m->myVisors->open();
        }
    }
    void TearDown() override
    {
        theirs.reset();
        mine.reset();
        EXPECT_TRUE(script.unanswered().isEmpty()) << script.unanswered().join(u"; "_s).toStdString();
        EXPECT_EQ(script.pendingAnswers(), 0);
    }

    QVariant stored(const QString& sql) const
    {
        rt::Statement st(mine->myServer, sql);
        return st.step() ? st.value(0) : QVariant();
    }

    test::ScopedWorkDir work;
    std::optional<test::TestRegister> reg;
    std::unique_ptr<TDBModData> mine;
    std::unique_ptr<TDBModData> theirs;
    rt::DialogScript script;
};

using Step = std::function<void(TDBModData&)>;

// Sets a column of a dataset of the module and posts it (or only sets it).
Step change(rt::Dataset* TDBModData::*ds, const QString& column, const QString& value, bool post = true)
{
    return [=](TDBModData& m) {
        (m.*ds)->setValue(column, value);
        if (post)
            (m.*ds)->post();
    };
}

Step remove(rt::Dataset* TDBModData::*ds)
{
    return [=](TDBModData& m) { (m.*ds)->deleteRecord(); };
}

Step post(rt::Dataset* TDBModData::*ds)
{
    return [=](TDBModData& m) { (m.*ds)->post(); };
}

struct RaceCase {
    const char* what;
    Step theirs;        // the other program, done first
    Step mineBefore;    // this program, before it saves (outside the command)
    Step save;          // this program's save, run as a command
    const char* answer; // the button pressed, nullptr: no question expected
    QStringList choices;
    QStringList textHas; // parts of the question's text
    const char* check;   // SQL giving the stored value
    QVariant expected;
    bool completed; // the save command ran to its end
};

class SaveRace : public SharedRegister {
protected:
    const RaceCase& race() const { return row<RaceCase>(); }
};

const QStringList changedChoices{u"Записать мои"_s, u"Взять чужие"_s, u"Отмена"_s};
const QStringList deletedChoices{u"Сохранить как новую"_s, u"Отмена"_s};

TEST_P(SaveRace, TheSecondSaveLosesNothingSilently)
{
    const RaceCase& c = race();
    c.theirs(*theirs);
    c.mineBefore(*mine);
    if (c.answer)
        script.answerChoice(QString::fromUtf8(c.answer));
    const bool completed = ui::runCommand(nullptr, [&] { c.save(*mine); });
    EXPECT_EQ(completed, c.completed);
    if (!c.answer) {
        EXPECT_TRUE(script.messages().isEmpty()) << script.messages().value(0).text.toStdString();
    } else {
        ASSERT_EQ(script.messages().size(), 1);
        const rt::ShownMessage& m = script.messages()[0];
        EXPECT_EQ(m.caption, u"Внимание"_s);
        EXPECT_EQ(m.choices, c.choices);
        for (const QString& part : c.textHas)
            EXPECT_TRUE(m.text.contains(part)) << m.text.toStdString() << "\nlacks: " << part.toStdString();
    }
    EXPECT_EQ(stored(QString::fromUtf8(c.check)), c.expected);
}

const char* directorSql = "SELECT director FROM organisations WHERE id = 1";

const std::vector<RaceCase> raceCases{
    RaceCase{
        "SameFieldKeepMine",
        change(&TDBModData::myOrgs, u"director"_s, u"Петров"_s),
        change(&TDBModData::myOrgs, u"director"_s, u"Сидоров"_s, false),
        post(&TDBModData::myOrgs),
        "Записать мои",
        changedChoices,
        {u"Организация «01.01-1 Завод»"_s, u"director: у другого пользователя «Петров», у вас «Сидоров»"_s},
        directorSql,
        u"Сидоров"_s,
        true},
    RaceCase{"SameFieldTakeTheirs",
             change(&TDBModData::myOrgs, u"director"_s, u"Петров"_s),
             change(&TDBModData::myOrgs, u"director"_s, u"Сидоров"_s, false),
             post(&TDBModData::myOrgs),
             "Взять чужие",
             changedChoices,
             {},
             directorSql,
             u"Петров"_s,
             true},
    RaceCase{"SameFieldCancel",
             change(&TDBModData::myOrgs, u"director"_s, u"Петров"_s),
             change(&TDBModData::myOrgs, u"director"_s, u"Сидоров"_s, false),
             post(&TDBModData::myOrgs),
             "Отмена",
             changedChoices,
             {},
             directorSql,
             u"Петров"_s,
             false},
    RaceCase{"DifferentFields",
             change(&TDBModData::myOrgs, u"shortname"_s, u"Завод №1"_s),
             change(&TDBModData::myOrgs, u"director"_s, u"Сидоров"_s, false),
             post(&TDBModData::myOrgs),
             nullptr,
             {},
             {},
             "SELECT shortname || ' / ' || director FROM organisations WHERE id = 1",
             u"Завод №1 / Сидоров"_s,
             true},
    RaceCase{"EditVsDelete",
             remove(&TDBModData::myOrgs),
             change(&TDBModData::myOrgs, u"director"_s, u"Сидоров"_s, false),
             post(&TDBModData::myOrgs),
             "Сохранить как новую",
             deletedChoices,
             {u"другой пользователь их удалил"_s},
             directorSql,
             u"Сидоров"_s,
             true},
    RaceCase{"EditVsDeleteCancel",
             remove(&TDBModData::myOrgs),
             change(&TDBModData::myOrgs, u"director"_s, u"Сидоров"_s, false),
             post(&TDBModData::myOrgs),
             "Отмена",
             deletedChoices,
             {},
             "SELECT COUNT(*) FROM organisations",
             qlonglong(0),
             false},
    RaceCase{"DeleteVsEdit",
             change(&TDBModData::myOrgs, u"director"_s, u"Петров"_s),
             [](TDBModData&) {},
             remove(&TDBModData::myOrgs),
             nullptr,
             {},
             {},
             "SELECT COUNT(*) FROM organisations",
             qlonglong(0),
             true},
    RaceCase{"DetailRow",
             change(&TDBModData::myChecks, u"executive"_s, u"Орлова"_s),
             change(&TDBModData::myChecks, u"executive"_s, u"Белова"_s, false),
             post(&TDBModData::myChecks),
             "Записать мои",
             changedChoices,
             {u"Запись списка «Проверки» организации «01.01-1 Завод»"_s, u"«Орлова»"_s},
             "SELECT executive FROM events WHERE id = 1",
             u"Белова"_s,
             true},
    RaceCase{"Supervisor",
             change(&TDBModData::myVisors, u"name"_s, u"Петрова"_s),
             change(&TDBModData::myVisors, u"name"_s, u"Петров А. А."_s, false),
             post(&TDBModData::myVisors),
             "Взять чужие",
             changedChoices,
             {u"Куратор «Петров А. А.»"_s, u"«Петрова»"_s},
             "SELECT name FROM supervisors WHERE id = 1",
             u"Петрова"_s,
             true},
};

TALVEN_TABLE_ON_BOTH_ENGINES(SaveRace, raceCases, [](const RaceCase& c) { return c.what; });

TEST_P(SharedRegister, TakingTheirsShowsTheirValueAndKeepsMyOtherChanges)
{
    theirs->myOrgs->setValue(u"director"_s, u"Петров"_s);
    theirs->myOrgs->post();
    mine->myOrgs->setValue(u"director"_s, u"Сидоров"_s);
    mine->myOrgs->setValue(u"vicedirector"_s, u"Козлов"_s);
    script.answerChoice(u"Взять чужие"_s);
    EXPECT_TRUE(ui::runCommand(nullptr, [&] { mine->myOrgs->post(); }));
    EXPECT_EQ(mine->myOrgs->value(u"director"_s), QVariant(u"Петров"_s));
    EXPECT_EQ(stored(u"SELECT director || ' / ' || vicedirector FROM organisations WHERE id = 1"_s),
              QVariant(u"Петров / Козлов"_s));
}

TEST_P(SharedRegister, DeletingARowDeletedMeanwhileOnlySaysSo)
{
    theirs->DeleteOrganisation();
    script.answerMessage(rt::MsgButton::Ok);
    EXPECT_FALSE(ui::runCommand(nullptr, [&] { mine->DeleteOrganisation(); }));
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].caption, u"Внимание"_s);
    EXPECT_EQ(script.messages()[0].text,
              u"Организация «01.01-1 Завод»\n\nЭти данные уже удалил другой пользователь."_s);
    EXPECT_TRUE(script.messages()[0].choices.isEmpty());
}

TEST_P(SharedRegister, ABranchRenamedMeanwhileIsNotRenamedOverTheOthersTitle)
{
    EXPECT_EQ(theirs->RenameBranchFrom(2, u"Машиностроение"_s, u"Станкостроение"_s, nullptr),
              TDBModData::RenameResult::Renamed);
    QString now;
    EXPECT_EQ(mine->RenameBranchFrom(2, u"Машиностроение"_s, u"Приборостроение"_s, &now),
              TDBModData::RenameResult::RenamedMeanwhile);
    EXPECT_EQ(now, u"Станкостроение"_s);
    EXPECT_EQ(stored(u"SELECT title FROM branches WHERE id = 2"_s), QVariant(u"Станкостроение"_s));
    theirs->DeleteBranch(2);
    EXPECT_EQ(mine->RenameBranchFrom(2, now, u"Приборостроение"_s, nullptr), TDBModData::RenameResult::Gone);
}

TEST_P(SharedRegister, ANumberGivenOutMeanwhileIsReplacedWhenTheNewOrganisationIsStored)
{
    mine->NewOrganisation(1, 2, u"01.01"_s);
    theirs->NewOrganisation(1, 2, u"01.01"_s);
    EXPECT_EQ(mine->myOrgs->value(u"num"_s), theirs->myOrgs->value(u"num"_s)) << "both read the same maximum";
    theirs->myOrgs->setValue(u"shortname"_s, u"Их"_s);
    theirs->myOrgs->post();
    mine->myOrgs->setValue(u"shortname"_s, u"Мой"_s);
    mine->myOrgs->post();
    QStringList codes;
    rt::Statement st(mine->myServer, u"SELECT code FROM organisations WHERE subbranch = 2 ORDER BY num"_s);
    while (st.step())
        codes << st.text(0);
    EXPECT_EQ(codes, (QStringList{u"01.01-1"_s, u"01.01-2"_s, u"01.01-3"_s}));
    EXPECT_EQ(mine->myOrgs->value(u"code"_s), QVariant(u"01.01-3"_s)) << "the card shows the number stored";
}

} // namespace

TALVEN_ON_BOTH_ENGINES(SharedRegister);
