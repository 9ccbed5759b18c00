#pragma once

#include "runtime/db/Dataset.h"
#include "runtime/sqlite/Sqlite.h"
#include "runtime/widgets/grid/DBGrid.h"
#include "runtime/widgets/grid/GridColumn.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace gridtest {

using namespace Qt::Literals::StringLiterals;

// A shown, active window with a grid over a source and one other control to
// move the focus to.
struct GridWindow {
    QWidget window;
    rt::DBGrid* grid = new rt::DBGrid(&window);
    QLineEdit* other = new QLineEdit(&window);

    // True once the window is active.
    bool show(const QList<rt::GridColumn>& columns, rt::DataSource* source, QSize size)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        layout->addWidget(other);
        grid->setColumns(columns);
        grid->setDataSource(source);
        window.resize(size);
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

// A small documents table on the case's engine: three rows, kinds 1, 2 and
// 10, the last with a note.
class GridFixture : public test::EngineTest {
protected:
    void SetUp() override
    {
        made.emplace(engine(), work.file(u"grid.sdb"_s), db);
        db.exec(u"CREATE TABLE docs (id %1, doctype INTEGER, total INTEGER, note TEXT)"_s.arg(made->key()));
        db.exec(u"INSERT INTO docs (doctype, total, note) VALUES (1, 10, NULL), (2, 20, 'b'), "
                u"(10, 30, 'Протокол')"_s);
        docs = std::make_unique<rt::Dataset>(db, u"SELECT * FROM docs"_s);
        source = std::make_unique<rt::DataSource>(docs.get());
        docs->open();
    }

    void TearDown() override
    {
        source.reset();
        docs.reset();
        db.close();
    }

    static QList<rt::PickItem> kinds() { return {{1, u"упр."_s}, {2, u"л/с"_s}, {10, u"другие"_s}}; }

    static QList<rt::GridColumn> columns()
    {
        rt::GridColumn kind;
        kind.field = u"doctype"_s;
        kind.title = u"Вид"_s;
        kind.pickList = kinds();
        kind.titleClickable = true;
        rt::GridColumn total;
        total.field = u"total"_s;
        total.title = u"Кол-во|Всего"_s;
        total.width = 50;
        total.minWidth = 40;
        total.maxWidth = 60;
        total.titleClickable = true;
        rt::GridColumn note;
        note.field = u"note"_s;
        note.title = u"Кол-во|Примечание"_s;
        note.width = 120;
        return {kind, total, note};
    }

    // A value as stored in the database now.
    QVariant stored(qlonglong id, const QString& column)
    {
        rt::Statement st(db, u"SELECT "_s + column + u" FROM docs WHERE id = ?"_s);
        st.bind(1, id);
        return st.step() ? st.value(0) : QVariant();
    }

    qlonglong storedCount()
    {
        rt::Statement st(db, u"SELECT count(*) FROM docs"_s);
        st.step();
        return st.int64(0);
    }

    test::ScopedWorkDir work;
    std::optional<test::EmptyDatabase> made;
    rt::Connection db;
    std::unique_ptr<rt::Dataset> docs;
    std::unique_ptr<rt::DataSource> source;
};

} // namespace gridtest
