#pragma once

#include "app/startup/Program.h"
#include "data/Schema.h"
#include "reports/DBMod.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/ui/ErrorDisplay.h"
#include "runtime/widgets/controls/DBCodeCombo.h"
#include "runtime/widgets/controls/DBEdit.h"
#include "runtime/widgets/controls/DBLookupCombo.h"
#include "runtime/widgets/grid/DBGrid.h"
#include "support/Commands.h"
#include "support/TestSupport.h"
#include "ui/main/BranchFrmUnit.h"
#include "ui/main/FilterParts.h"
#include "ui/main/Main.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

// Empty town and district lists: the address dialog reads them at start-up.
inline void writeAddressLists(const test::ScopedWorkDir& dir)
{
    test::writeFile(dir.file(u"cities.dat"_s), QByteArray());
    test::writeFile(dir.file(u"regions.dat"_s), QByteArray());
}

// The whole program (main window, data module, dialogs) on a fresh register
// (on the case's engine) for a temporary working directory. Every dialog is answered by the script; a
// dialog nobody expected fails the test at its end.
class MainWindowTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        TDBMod::ConnectFailedDelayMs = 0;
        // The day's automatic copy has tests of its own (AutoBackupStartTest).
        TMainFrm::AutoBackupAtStart = false;
        reg.emplace(engine(), work, [this](rt::Connection& db) { seed(db); });
        writeAddressLists(work);
    }

    void TearDown() override
    {
        program.reset();
        EXPECT_TRUE(script.unanswered().isEmpty()) << script.unanswered().join(u"; "_s).toStdString();
        EXPECT_EQ(script.pendingAnswers(), 0);
    }

    // The register a test starts with; the default is the sample below.
    virtual void seed(rt::Connection& db) { seedSample(db); }

    // Branches with codes 1, 9, 10 and 100 on both levels, three supervisors
    // and ten organisations (one without a name).
    static void seedSample(rt::Connection& db)
    {
        db.exec(u"INSERT INTO branches (id, title, code, parent_id) VALUES "
                u"(1, 'Промышленность', 1, 0), (2, 'Культура', 9, 0), "
                u"(3, 'Машиностроение', 1, 1), (4, 'Энергетика', 10, 1), "
                u"(5, 'Связь', 10, 0), (6, 'Почта', 100, 5), "
                u"(7, 'Прочие', 100, 0), (8, 'Разное', 9, 7)"_s);
        db.exec(
            u"INSERT INTO supervisors (id, name) VALUES (5, 'Петров'), (2, 'Андреева'), (3, 'Сидоров')"_s);
        db.exec(
            u"INSERT INTO organisations (id, branch, subbranch, num, code, shortname, kurator_id, ownership) "
            u"VALUES "
            u"(1, 1, 3, 1, '01.01-1', 'Завод Прогресс', 5, 3), "
            u"(2, 1, 4, 1, '01.10-1', 'Электросеть', 5, 1), "
            u"(3, 1, 4, 2, '01.10-2', 'ТЭЦ-2', 2, 3), "
            u"(4, 5, 6, 1, '10.100-1', 'Почтамт', 3, 3), "
            u"(5, 7, 8, 1, '100.09-1', 'O''Brien и партнёры', 2, 4), "
            u"(6, 1, 3, 2, '01.01-2', '100% Качество', NULL, 2), "
            u"(7, 1, 3, 3, '01.01-3', '1000 мелочей', NULL, 2), "
            u"(8, NULL, NULL, NULL, NULL, 'Дом_Быта', NULL, 3), "
            u"(9, NULL, NULL, NULL, NULL, 'Дом-Быта', NULL, 3), "
            u"(10, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"_s);
    }
    static constexpr int SampleCount = 10;

    // Creates the program and shows the main window; its content starts on
    // the first pass of the event loop.
    void start()
    {
        program = std::make_unique<Program>();
        MainFrm->show();
        QCoreApplication::processEvents();
        ASSERT_NE(MainFrm->filterParts(), nullptr) << "the main window did not start its content";
    }
    void restart()
    {
        program.reset();
        start();
    }

    // The card, when it is shown next, is closed with "Отменить".
    void answerCardCancel()
    {
        script.answerModal([](QDialog* card) {
            card->show();
            card->reject();
            return card->result();
        });
    }

    TMainFrm& w() const { return *MainFrm; }
    rt::Dataset& orgs() const { return *DBMod->myOrgs; }
    QString filter() const { return DBMod->myOrgs->filter(); }
    int count() const { return DBMod->myOrgs->recordCount(); }
    QString status() const { return MainFrm->statusText(0); }

    QTreeWidgetItem* root() const { return MainFrm->tvNavTree->topLevelItem(0); }
    // The node carrying a branch id (searched over the loaded nodes).
    QTreeWidgetItem* node(quint16 id) const
    {
        QList<QTreeWidgetItem*> todo{root()};
        while (!todo.isEmpty()) {
            QTreeWidgetItem* n = todo.takeFirst();
            if (n->parent() && NodeNumber(n) == id)
                return n;
            for (int i = 0; i < n->childCount(); ++i)
                todo << n->child(i);
        }
        return nullptr;
    }
    QStringList childLabels(const QTreeWidgetItem* n) const
    {
        QStringList labels;
        for (int i = 0; i < n->childCount(); ++i)
            labels << n->child(i)->text(0);
        return labels;
    }
    // Selects a node as the user does (the tree's change handler runs).
    void select(QTreeWidgetItem* n) const { MainFrm->tvNavTree->setCurrentItem(n); }
    void expand(quint16 id) const { node(id)->setExpanded(true); }

    // The names of the rows the list holds, in display order.
    QStringList names() const
    {
        QStringList result;
        const int col = orgs().columnIndex(u"shortname"_s);
        for (int row = 0; row < orgs().recordCount(); ++row)
            result << rt::asText(orgs().value(row, col));
        return result;
    }

    rt::DialogScript script; // first: it outlives the program
    test::ScopedWorkDir work;
    std::optional<test::TestRegister> reg;
    std::unique_ptr<Program> program;
};
