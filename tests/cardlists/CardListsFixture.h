#pragma once

#include "data/Schema.h"
#include "reports/DBMod.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/widgets/grid/DBGrid.h"
#include "support/TestSupport.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

// The card's detail lists without the card: a data module on a small
// register, the organisation "Школа № 5" (id 1) current, and one list unit
// shown offscreen over it. Every dialog is answered by the script.
template <typename Lists> class CardListsTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        TDBMod::ConnectFailedDelayMs = 0;
        reg.emplace(engine(), work, [this](rt::Connection& db) {
            db.exec(u"INSERT INTO organisations (id, shortname, nextcheck) VALUES "
                    u"(1, 'Школа № 5', '2020-05-10'), (2, 'Больница', NULL)"_s);
            seed(db);
        });
        mod = std::make_unique<TDBMod>();
        ASSERT_FALSE(mod->ConnectFailed);
        DBMod = mod.get();
        mod->myOrgs->open();
        ASSERT_TRUE(mod->myOrgs->locate(u"id"_s, 1));
        lists = std::make_unique<Lists>();
        lists->resize(500, 410);
        lists->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        lists.reset();
        DBMod = nullptr;
        mod.reset();
        EXPECT_TRUE(script.unanswered().isEmpty()) << script.unanswered().join(u"; "_s).toStdString();
        EXPECT_EQ(script.pendingAnswers(), 0);
    }

    virtual void seed(rt::Connection&) {}

    // The values of a column of the organisation's stored rows, by id.
    QVariantList stored(const QString& table, const QString& column, int orgId = 1)
    {
        rt::Statement st(mod->myServer,
                         u"SELECT \"%1\" FROM %2 WHERE org_id = ?1 ORDER BY id"_s.arg(column, table));
        st.bind(1, orgId);
        QVariantList values;
        while (st.step())
            values << st.value(0);
        return values;
    }

    // Chooses an entry of a pick-list cell through the grid's own editor.
    static void pick(rt::DBGrid* grid, int row, int column, const QString& caption)
    {
        const QModelIndex index = grid->model()->index(row, column);
        QAbstractItemDelegate* delegate = grid->itemDelegate();
        std::unique_ptr<QWidget> editor(
            delegate->createEditor(grid->viewport(), QStyleOptionViewItem(), index));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        ASSERT_NE(combo, nullptr);
        delegate->setEditorData(combo, index);
        const int i = combo->findText(caption);
        ASSERT_GE(i, 0) << caption.toStdString();
        combo->setCurrentIndex(i);
        delegate->setModelData(combo, grid->model(), index);
    }

    // Opens the line editor of a cell as a double click would, its text
    // selected; the window is made active first (the editor takes the focus).
    QLineEdit* editCell(rt::DBGrid* grid, int row, int column)
    {
        lists->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(lists.get()));
        const QModelIndex index = grid->model()->index(row, column);
        grid->setFocus();
        grid->setCurrentIndex(index);
        grid->edit(index);
        for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) {
                e->selectAll();
                return e;
            }
        return nullptr;
    }

    static QStringList pickCaptions(const rt::GridColumn& c)
    {
        QStringList l;
        for (const rt::PickItem& item : c.pickList)
            l << item.caption;
        return l;
    }

    rt::DialogScript script; // first: it outlives everything
    test::ScopedWorkDir work;
    std::optional<test::TestRegister> reg;
    std::unique_ptr<TDBMod> mod;
    std::unique_ptr<Lists> lists;
};
