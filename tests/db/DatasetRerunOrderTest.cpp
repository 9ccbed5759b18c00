// Re-runs of a dataset ordered by a text column keep exactly the order a
// fresh sort by the Russian collation gives (ties in the query's order,
// NULLs first), whatever texts came before: the same ones, a few new ones
// or mostly new ones, texts equal but for case, and edits between runs.

#include "DbFixture.h"

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace {

class DatasetRerunOrder : public dbtest::DbFixture {
protected:
    // Every name of the rows the query returns, in the order a plain sort
    // gives: by the collation, ties and NULLs in rowid order.
    QStringList expected(const QString& where, bool descending)
    {
        rt::Statement st(db, u"SELECT name FROM orgs"_s +
                                 (where.isEmpty() ? QString() : u" WHERE "_s + where) + u" ORDER BY id"_s);
        QList<QVariant> names;
        while (st.step())
            names << st.value(0);
        QCollator c(QLocale(QLocale::Russian, QLocale::Russia));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<int> idx(size_t(names.size()));
        std::iota(idx.begin(), idx.end(), 0);
        auto cmp = [&](const QVariant& a, const QVariant& b) {
            if (!a.isValid() || !b.isValid())
                return int(b.isValid()) - int(a.isValid()) == 0 ? 0 : (a.isValid() ? 1 : -1);
            return c.compare(a.toString(), b.toString());
        };
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
            const int r = cmp(names[a], names[b]);
            return descending ? r > 0 : r < 0;
        });
        QStringList out;
        for (int i : idx)
            out << (names[i].isValid() ? names[i].toString() : u"NULL"_s);
        return out;
    }

    void insert(int count, QRandomGenerator& rng)
    {
        static const QStringList words = {u"архив"_s, u"Архив"_s, u"АРХИВ"_s, u"ёлка"_s, u"елка"_s,
                                          u"Ёлка"_s,  u"завод"_s, u"школа"_s, u"№ 5"_s,  u"ООО"_s,
                                          u"zeta"_s,  u"Alpha"_s, u""_s,      u" "_s,    u"1"_s};
        rt::Transaction tx(db);
        rt::Statement st(db, u"INSERT INTO orgs (name, num) VALUES (?, ?)"_s);
        for (int i = 0; i < count; ++i) {
            QString name;
            if (rng.bounded(20) == 0) {
                st.bind(1, QVariant());
            } else {
                const int n = 1 + int(rng.bounded(3));
                for (int w = 0; w < n; ++w)
                    name += (w ? u" "_s : QString()) + words[int(rng.bounded(int(words.size())))];
                if (rng.bounded(4) == 0) // a text no run has seen yet
                    name += u' ' + QString::number(rng.bounded(1000000));
                st.bind(1, name);
            }
            st.bind(2, qlonglong(rng.bounded(4)));
            st.exec();
            st.reset();
        }
        tx.commit();
    }
};

TEST_P(DatasetRerunOrder, EveryRerunGivesTheFreshSortsOrder)
{
    QRandomGenerator rng(7);
    insert(400, rng);
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        auto ds = orgs();
        ds->setOrder(descending ? u"name DESC"_s : u"name"_s);
        ds->open();
        EXPECT_EQ(column(*ds, u"name"_s), expected(QString(), descending));
        struct Step {
            const char* what;
            int newRows; // rows added to the table before the run
            QString where;
        };
        const Step steps[] = {
            {"narrowed", 0, u"num = 1"_s},         {"back to all", 0, QString()},
            {"a few new texts", 3, u"num <> 2"_s}, {"mostly new texts", 900, QString()},
            {"same query again", 0, QString()},    {"one new text among many", 1, u"num >= 1"_s},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            insert(s.newRows, rng);
            if (s.where == ds->filter())
                ds->refresh();
            else
                ds->setFilter(s.where);
            EXPECT_EQ(column(*ds, u"name"_s), expected(s.where, descending));
        }
    }
}

TEST_P(DatasetRerunOrder, ATextChangedUnderTheSameKeyIsPlacedByItsNewText)
{
    db.exec(u"INSERT INTO orgs (id, name) VALUES (1, 'Б'), (2, 'В'), (3, 'Г')"_s);
    auto ds = orgs();
    ds->setOrder(u"name"_s);
    ds->open();
    // The row keeps its key while its text changes behind the dataset.
    db.exec(u"UPDATE orgs SET name = 'А' WHERE id = 3"_s);
    ds->refresh();
    EXPECT_EQ(column(*ds, u"name"_s), (QStringList{u"А"_s, u"Б"_s, u"В"_s}));
    // And through the dataset itself, then a re-run.
    ASSERT_TRUE(ds->locate(u"id"_s, 1));
    ds->edit();
    ds->setValue(u"name"_s, u"Я"_s);
    ds->post();
    ds->setFilter(u"id > 0"_s);
    EXPECT_EQ(column(*ds, u"name"_s), (QStringList{u"А"_s, u"В"_s, u"Я"_s}));
}

// Large enough that a re-run shares the blocks of rows read again unchanged
// and frees what no row uses any more: every run must still show exactly
// what a fresh dataset shows, after changes, deletions and new rows behind it.
TEST_P(DatasetRerunOrder, ALargeListShowsWhatAFreshReadShowsAfterEveryRun)
{
    QRandomGenerator rng(11);
    const QString note(1000, u'ж');
    {
        rt::Transaction tx(db);
        rt::Statement st(db, u"INSERT INTO orgs (name, num, note) VALUES (?, ?, ?)"_s);
        for (int i = 0; i < 6000; ++i) {
            st.bind(1, u"Организация %1"_s.arg(rng.bounded(3000)));
            st.bind(2, qlonglong(i % 4));
            st.bind(3, note + QString::number(i));
            st.exec();
            st.reset();
        }
        tx.commit();
    }
    auto ds = orgs();
    ds->setOrder(u"name"_s);
    ds->open();
    // Every value with its storage class: a blob and a text of the same
    // bytes, or 5 and 5.0, are different rows.
    auto rowsOf = [&](const rt::Dataset& d) {
        QStringList out;
        for (int r = 0; r < d.recordCount(); ++r) {
            QString row;
            for (int c = 0; c < d.columnCount(); ++c) {
                const QVariant v = d.value(r, c);
                row += QString::fromLatin1(v.typeName()) + u':' + v.toString() + u'|';
            }
            out << row;
        }
        return out;
    };
    struct Step {
        const char* what;
        QString change; // run on the table before the re-run
        QString where;
        bool fileOnly = false; // values of every class in one column
    };
    const Step steps[] = {
        {"narrowed", {}, u"num = 1"_s},
        {"back to all", {}, QString()},
        {"texts changed behind it",
         u"UPDATE orgs SET name = name || ' (новое)', note = 'x' WHERE id % 7 = 0"_s, QString()},
        {"another part", {}, u"num = 2"_s},
        {"values of every kind changed behind it",
         u"UPDATE orgs SET num = CASE id % 3 WHEN 0 THEN num + 256 WHEN 1 THEN 3 - num ELSE num END, "
         "rate = CASE WHEN id % 4 = 0 THEN 1.5 WHEN id % 4 = 1 THEN -0.0 ELSE rate END, "
         "misc = CASE id % 5 WHEN 0 THEN x'35' WHEN 1 THEN '5' WHEN 2 THEN 5 WHEN 3 THEN 5.0 ELSE misc END"_s,
         u"num IS NOT NULL"_s, true},
        {"the same bytes in another class",
         u"UPDATE orgs SET misc = CASE typeof(misc) WHEN 'blob' THEN CAST(misc AS TEXT) "
         "WHEN 'text' THEN CAST(misc AS BLOB) WHEN 'integer' THEN 5.0 WHEN 'real' THEN 5 END, "
         "rate = CASE WHEN rate = 1.5 THEN 2.5 ELSE rate END, "
         "num = CASE WHEN num >= 256 THEN num + 256 ELSE num END"_s, // the same width and low byte
         u"num IS NOT NULL"_s, true},
        {"rows deleted", u"DELETE FROM orgs WHERE id % 5 = 0"_s, u"num >= 2"_s},
        {"rows added",
         u"INSERT INTO orgs (name, num, note) SELECT name || ' копия', num, note FROM orgs WHERE id < 300"_s,
         QString()},
        {"narrowed again", {}, u"num = 3"_s},
        {"narrower still, nothing changed", {}, u"num = 3 AND id % 2 = 0"_s},
        {"all once more", {}, QString()},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.fileOnly && onServer())
            continue;
        if (!s.change.isEmpty())
            db.exec(s.change);
        if (s.where == ds->filter())
            ds->refresh();
        else
            ds->setFilter(s.where);
        rt::Dataset fresh(db, u"SELECT * FROM orgs"_s);
        fresh.setOrder(u"name"_s);
        fresh.setFilter(s.where);
        fresh.open();
        ASSERT_EQ(ds->recordCount(), fresh.recordCount());
        EXPECT_EQ(rowsOf(*ds), rowsOf(fresh));
    }
}

} // namespace

TALVEN_ON_BOTH_ENGINES(DatasetRerunOrder);
