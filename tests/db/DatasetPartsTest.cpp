// A large run read in parts: its first rows and the count of all of them are
// there at once, the rest is read in idle time, and whatever needs a row not
// read yet (a value, an order, a search, a walk, a change) gets the same
// rows as a run read whole.

#include "DbFixture.h"

#include "runtime/db/Dataset.h"
#include "runtime/sqlite/Sqlite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

using dbtest::rowsOf;

constexpr int kRows = 600;
constexpr int kFirst = 50;
// In key order on either engine (a server's table gives a changed row last).
const QString kQuery = u"SELECT * FROM orgs ORDER BY id"_s;

class DatasetParts : public dbtest::TwoPrograms {
protected:
    void SetUp() override
    {
        TwoPrograms::SetUp();
        rt::Transaction tx(db);
        rt::Statement st(db, u"INSERT INTO orgs (name, num) VALUES (?, ?)"_s);
        for (int i = 0; i < kRows; ++i) {
            st.bind(1, u"Организация "_s + QString::number((i * 37) % kRows).rightJustified(3, u'0'))
                .bind(2, qlonglong(i % 3))
                .exec();
            st.reset();
        }
        tx.commit();
    }

    // A dataset over the table that reads in parts, its first run left unread.
    std::unique_ptr<rt::Dataset> opened()
    {
        auto ds = std::make_unique<rt::Dataset>(db, kQuery);
        ds->setFirstRows(kFirst);
        ds->open();
        return ds;
    }

    // What a dataset reading whole shows, in the order.
    QStringList stored(const QString& order = {}, const QString& filter = {})
    {
        rt::Dataset whole(db, kQuery);
        whole.setOrder(order);
        whole.setFilter(filter);
        whole.open();
        return rowsOf(whole);
    }

    static void readInIdle(rt::Dataset& ds)
    {
        QElapsedTimer guard;
        guard.start();
        while (ds.isFetching() && guard.elapsed() < 30'000)
            QCoreApplication::processEvents();
    }
};

TEST_P(DatasetParts, BackToAllAfterAnotherProgramsChangeShowsTheCountAtOnceAndTheRestInIdleTime)
{
    auto ds = opened();
    ds->fetchAll();
    ds->moveTo(3);
    ds->setFilter(u"num = 1"_s);
    other.exec(u"UPDATE orgs SET name = 'Изменено другой программой' WHERE id = 2"_s);
    other.exec(u"INSERT INTO orgs (name, num) VALUES ('Новая другой программы', 2)"_s);
    int resets = 0;
    QObject::connect(ds.get(), &rt::Dataset::reset, [&resets] { ++resets; });

    ds->setFilter(QString());
    ASSERT_TRUE(ds->isFetching());
    EXPECT_LT(ds->rowsRead(), kRows / 2);
    EXPECT_EQ(ds->recordCount(), kRows + 1) << "the count of every row, before they are read";
    EXPECT_EQ(ds->value(1, ds->columnIndex(u"name"_s)), QVariant(u"Изменено другой программой"_s));
    EXPECT_EQ(ds->currentRow(), 0);

    readInIdle(*ds);
    EXPECT_FALSE(ds->isFetching());
    EXPECT_EQ(ds->rowsRead(), kRows + 1);
    EXPECT_EQ(resets, 1) << "read as counted: the views are not reset again";
    EXPECT_EQ(rowsOf(*ds), stored());
    // Read whole, the list is kept again while a filter narrows it.
    // (On a server any write to another of its databases counts as a change.)
    ds->setFilter(u"num = 0"_s);
    ds->setFilter(QString());
    if (engine() == test::Engine::File) {
        EXPECT_FALSE(ds->isFetching());
    }
    EXPECT_EQ(rowsOf(*ds), stored());
}

TEST_P(DatasetParts, WhatNeedsRowsNotReadYetGetsTheWholeRun)
{
    struct Case {
        const char* what;
        std::function<QStringList(rt::Dataset&)> act; // what it gave, beside
        std::function<QStringList()> expected;        // what a run read whole gives
    };
    const int name = 1;
    const Case cases[] = {
        {"a value far down",
         [&](rt::Dataset& ds) { return QStringList{rt::asText(ds.value(kRows - 2, name))}; },
         [&] { return QStringList{stored()[kRows - 2].section(u'|', 1, 1)}; }},
        {"an order",
         [](rt::Dataset& ds) {
             ds.setOrder(u"name DESC"_s);
             return rowsOf(ds);
         },
         [&] { return stored(u"name DESC"_s); }},
        {"locate and lookup of a row not read",
         [&](rt::Dataset& ds) {
             const bool found = ds.locate(u"name"_s, u"Организация 599"_s);
             return QStringList{QString::number(found), QString::number(ds.currentRow()),
                                rt::asText(ds.lookup(u"id"_s, qlonglong(kRows), u"name"_s))};
         },
         [&] {
             const QStringList all = stored();
             int row = -1;
             for (int r = 0; r < all.size() && row < 0; ++r)
                 row = all[r].contains(u"|Организация 599|"_s) ? r : -1;
             return QStringList{u"1"_s, QString::number(row), all.last().section(u'|', 1, 1)};
         }},
        {"a walk with next() to the end, as the export",
         [&](rt::Dataset& ds) {
             QStringList out;
             for (ds.first(); !ds.eof(); ds.next())
                 out << rt::asText(ds.value(name));
             return out;
         },
         [&] {
             QStringList out;
             for (const QString& row : stored())
                 out << row.section(u'|', 1, 1);
             return out;
         }},
        {"last()",
         [](rt::Dataset& ds) {
             ds.last();
             return QStringList{QString::number(ds.currentRow()), rt::asText(ds.value(u"id"_s))};
         },
         [] {
             return QStringList{QString::number(kRows - 1), QString::number(kRows)};
         }},
        {"a new row posted",
         [](rt::Dataset& ds) {
             ds.append();
             ds.setValue(u"name"_s, u"Новая"_s);
             ds.post();
             return rowsOf(ds);
         },
         [&] { return stored(); }},
        {"another filter, then back",
         [](rt::Dataset& ds) {
             ds.setFilter(u"num = 2"_s);
             QStringList out = rowsOf(ds);
             ds.setFilter(QString());
             return out << rowsOf(ds);
         },
         [&] { return stored({}, u"num = 2"_s) << stored(); }},
        {"a refresh keeps the current row's key",
         [](rt::Dataset& ds) {
             ds.moveTo(kRows - 10);
             const QVariant key = ds.value(u"id"_s);
             ds.refresh();
             return QStringList{QString::number(ds.value(u"id"_s) == key), QString::number(ds.currentRow())};
         },
         [] {
             return QStringList{u"1"_s, QString::number(kRows - 10)};
         }},
        {"the current row changed and a row deleted",
         [](rt::Dataset& ds) {
             ds.moveTo(5);
             ds.setValue(u"num"_s, qlonglong(7));
             ds.post();
             ds.moveTo(kRows - 1);
             ds.deleteRecord();
             return rowsOf(ds);
         },
         [&] { return stored(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto ds = opened();
        ASSERT_TRUE(ds->isFetching());
        ASSERT_EQ(ds->recordCount(), kRows);
        const QStringList got = c.act(*ds);
        readInIdle(*ds);
        EXPECT_EQ(got, c.expected());
        EXPECT_EQ(ds->recordCount(), ds->rowsRead());
        db.exec(u"DELETE FROM orgs WHERE id > %1"_s.arg(kRows)); // as it was
        db.exec(u"UPDATE orgs SET num = 2 WHERE id = 6"_s);
    }
}

// Notes the progress it is told as "done/total" and whether it is gone.
class NotedProgress : public rt::Progress {
public:
    explicit NotedProgress(QStringList& notes) : notes_(notes) {}
    ~NotedProgress() override { notes_ << u"gone"_s; }
    void advance(qint64 done, qint64 total) override
    {
        const QString note = QString::number(done) + u'/' + QString::number(total);
        if (notes_.isEmpty() || notes_.last() != note)
            notes_ << note;
    }

private:
    QStringList& notes_;
};

TEST_P(DatasetParts, AWaitForTheRestIsToldAndShownAndAShortOneIsNot)
{
    int told = 0;
    QStringList notes;
    QList<bool> inView;
    rt::Dataset::setWaitNotifier([&](bool view) -> std::unique_ptr<rt::Progress> {
        ++told;
        inView << view;
        return std::make_unique<NotedProgress>(notes);
    });
    auto ds = opened();
    ds->value(kFirst + 10, 0); // within a part of the rows read
    EXPECT_EQ(told, 0);
    const int readBefore = ds->rowsRead();
    ds->value(kRows - 1, 0);
    EXPECT_EQ(told, 1);
    auto ordered = opened();
    ordered->setOrder(u"name"_s);
    EXPECT_EQ(told, 2);
    rt::Dataset::setWaitNotifier({});
    EXPECT_EQ(inView, (QList<bool>{true, false})) << "a value asked for by a view, an order";
    const QString all = u"/"_s + QString::number(kRows);
    EXPECT_EQ(notes, (QStringList{QString::number(readBefore) + all, u"gone"_s, QString::number(kFirst) + all,
                                  u"gone"_s}));
}

TEST_P(DatasetParts, ASmallRunAndAnOrderedOneAreReadWhole)
{
    rt::Dataset small(db, kQuery);
    small.setFirstRows(kRows);
    small.open();
    EXPECT_FALSE(small.isFetching());
    EXPECT_EQ(small.rowsRead(), kRows);

    rt::Dataset ordered(db, kQuery);
    ordered.setFirstRows(kFirst);
    ordered.setOrder(u"name"_s);
    ordered.open();
    EXPECT_FALSE(ordered.isFetching()) << "its first rows need every row";
    EXPECT_EQ(rowsOf(ordered), stored(u"name"_s));
}

TEST_P(DatasetParts, RowsCountedButNotReadAreTakenBackFromTheViews)
{
    // Rows deleted through the same connection after the count: the rest
    // read has fewer rows than the views were told (on a server the rows
    // had all come before the change, and nothing differs).
    auto ds = opened();
    ASSERT_TRUE(ds->isFetching());
    int resets = 0;
    QObject::connect(ds.get(), &rt::Dataset::reset, [&resets] { ++resets; });
    db.exec(u"DELETE FROM orgs WHERE id > %1"_s.arg(kRows - 5));
    readInIdle(*ds);
    EXPECT_EQ(ds->recordCount(), ds->rowsRead());
    EXPECT_EQ(resets, ds->recordCount() == kRows ? 0 : 1);
    EXPECT_EQ(ds->value(kRows - 1, 0).isValid(), ds->recordCount() == kRows);
}

TALVEN_ON_BOTH_ENGINES(DatasetParts);

} // namespace
