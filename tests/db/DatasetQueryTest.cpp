// The SQL filter, the client-side order, locate, lookup and refresh.

#include "DbFixture.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using dbtest::DbFixture;

namespace {

class DatasetQuery : public DbFixture {
protected:
    // name, code, num, rate; a null QVariant is NULL.
    void add(const QVariant& name, const QVariant& code = {}, const QVariant& num = {},
             const QVariant& rate = {})
    {
        rt::Statement st(db, u"INSERT INTO orgs (name, code, num, rate) VALUES (?, ?, ?, ?)"_s);
        st.bind(1, name).bind(2, code).bind(3, num).bind(4, rate);
        st.exec();
    }
};

TEST_P(DatasetQuery, FilterBecomesTheWhereClauseAndTheSameTextDoesNothing)
{
    add(u"a"_s, {}, 1);
    add(u"b"_s, {}, 2);
    add(u"c"_s, {}, 3);
    auto ds = orgs();
    ds->setFilter(u"  num >= 2 "_s); // closed: kept for the first run
    EXPECT_EQ(ds->filter(), u"num >= 2"_s);
    ds->open();
    EXPECT_EQ(column(*ds, u"name"_s), (QStringList{u"b"_s, u"c"_s}));

    QSignalSpy resets(ds.get(), &rt::Dataset::reset);
    db.exec(u"INSERT INTO orgs (name, num) VALUES ('d', 4)"_s);
    ds->setFilter(u"num >= 2"_s);
    ds->setFilter(u" num >= 2  "_s);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(ds->recordCount(), 2); // not run again

    ds->setFilter(QString());
    EXPECT_EQ(column(*ds, u"name"_s), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
}

TEST_P(DatasetQuery, ARejectedFilterRestoresTheTextAndTheRowsAndRaises)
{
    add(u"a"_s, {}, 1);
    add(u"b"_s, {}, 2);
    auto ds = orgs();
    ds->setOrder(u"name DESC"_s);
    ds->setFilter(u"num = 2"_s);
    ds->open();
    const char* rejected[] = {
        "nosuch = 1", "num = 'x",
        "1; DELETE FROM orgs", // a second statement is not silently dropped
    };
    for (const char* f : rejected) {
        SCOPED_TRACE(f);
        EXPECT_THROW(ds->setFilter(QString::fromUtf8(f)), rt::DbError);
        EXPECT_EQ(ds->filter(), u"num = 2"_s);
        EXPECT_TRUE(ds->isOpen());
        EXPECT_EQ(column(*ds, u"name"_s), QStringList{u"b"_s});
    }
    EXPECT_EQ(scalar(u"SELECT count(*) FROM orgs"_s).toInt(), 2);
    ds->setFilter(u"num = 1;"_s); // a closing semicolon is fine
    EXPECT_EQ(column(*ds, u"name"_s), QStringList{u"a"_s});
}

TEST_P(DatasetQuery, FilterWorksOnQueriesThatAlreadyHaveClauses)
{
    add(u"a"_s, {}, 1);
    add(u"b"_s, {}, 2);
    add(u"c"_s, {}, 3);
    rt::Dataset ds(db, u"SELECT name, num FROM orgs WHERE num > 1 ORDER BY num DESC"_s);
    ds.setFilter(u"num < 3"_s);
    ds.open();
    EXPECT_EQ(column(ds, u"name"_s), QStringList{u"b"_s});
}

TEST_P(DatasetQuery, OrderPutsNullsFirstComparesRussianTextIgnoringCaseAndNumbersNumerically)
{
    add(u"яблоко"_s, u"x"_s, 10);
    add(u"Арбуз"_s, u"x"_s, 9);
    add({}, u"y"_s, 100);
    add(u"апельсин"_s, u"y"_s, {});
    add(u"Банан"_s, u"x"_s, 9);
    add(u"zebra"_s, u"y"_s, 9);
    auto ds = orgs();
    ds->open();
    struct Case {
        QString order;
        QString column;
        QStringList expected;
    };
    const Case cases[] = {
        // Russian collation: Cyrillic letters come before Latin ones
        {u"name"_s, u"name"_s, {u"NULL"_s, u"апельсин"_s, u"Арбуз"_s, u"Банан"_s, u"яблоко"_s, u"zebra"_s}},
        {u"name DESC"_s,
         u"name"_s,
         {u"zebra"_s, u"яблоко"_s, u"Банан"_s, u"Арбуз"_s, u"апельсин"_s, u"NULL"_s}},
        {u"num"_s, u"num"_s, {u"NULL"_s, u"9"_s, u"9"_s, u"9"_s, u"10"_s, u"100"_s}},
        // ties keep the query's order; several columns, each with its direction
        {u"num ASC"_s,
         u"name"_s,
         {u"апельсин"_s, u"Арбуз"_s, u"Банан"_s, u"zebra"_s, u"яблоко"_s, u"NULL"_s}},
        {u"code DESC, num, name DESC"_s,
         u"name"_s,
         {u"апельсин"_s, u"zebra"_s, u"NULL"_s, u"Банан"_s, u"Арбуз"_s, u"яблоко"_s}},
        {QString(), u"name"_s, {u"яблоко"_s, u"Арбуз"_s, u"NULL"_s, u"апельсин"_s, u"Банан"_s, u"zebra"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.order));
        ds->setOrder(c.order);
        EXPECT_EQ(column(*ds, c.column), c.expected);
    }
}

// A file's column without a type holds values of every class.
TEST_F(DatasetQuery, MixedStorageClassesOrderNullNumbersTextBlob)
{
    db.exec(u"INSERT INTO orgs (misc) VALUES ('b'), (X'01'), (2.5), (NULL), (3), ('A')"_s);
    rt::Dataset ds(db, u"SELECT misc FROM orgs"_s);
    ds.setOrder(u"misc"_s);
    ds.open();
    QStringList classes;
    for (int r = 0; r < ds.recordCount(); ++r)
        classes << QString::fromLatin1(ds.value(r, 0).typeName() ? ds.value(r, 0).typeName() : "null");
    EXPECT_EQ(classes, (QStringList{u"null"_s, u"double"_s, u"qlonglong"_s, u"QString"_s, u"QString"_s,
                                    u"QByteArray"_s}));
    EXPECT_EQ(ds.value(3, 0), QVariant(u"A"_s));
}

TEST_P(DatasetQuery, OrderStaysAcrossRunsAndTheCurrentRecordIsKept)
{
    add(u"в"_s, {}, 1);
    add(u"а"_s, {}, 2);
    add(u"б"_s, {}, 3);
    auto ds = orgs();
    ds->open();
    ds->setOrder(u"name"_s);
    EXPECT_EQ(ds->orderText(), u"name"_s);
    ds->setFilter(u"num >= 2"_s);
    EXPECT_EQ(column(*ds, u"name"_s), (QStringList{u"а"_s, u"б"_s}));
    ds->setFilter(QString());
    EXPECT_EQ(column(*ds, u"name"_s), (QStringList{u"а"_s, u"б"_s, u"в"_s}));

    ds->last();
    QSignalSpy resets(ds.get(), &rt::Dataset::reset);
    ds->setOrder(QList<rt::OrderColumn>{{u"num"_s, true}});
    EXPECT_EQ(ds->value(u"name"_s), QVariant(u"в"_s));
    EXPECT_EQ(ds->currentRow(), 2);
    EXPECT_EQ(ds->orderText(), u"num DESC"_s);
    ds->setOrder(u"NUM desc"_s); // the same order: no work
    EXPECT_EQ(resets.count(), 1);

    EXPECT_THROW(ds->setOrder(u"nosuch"_s), rt::Error);
    EXPECT_THROW(ds->setOrder(u"name sideways"_s), rt::Error);
    EXPECT_THROW(ds->setOrder(u"name,,num"_s), rt::Error);
    EXPECT_EQ(ds->orderText(), u"num DESC"_s);
}

TEST_P(DatasetQuery, LocateFindsInDisplayOrderAndLookupDoesNotMove)
{
    add(u"Государственный архив"_s, u"01"_s, 5);
    add(u"Ёлочный завод"_s, u"02"_s, 7);
    add(u"архив района"_s, u"03"_s, 9);
    auto ds = orgs();
    ds->open();
    ds->setOrder(u"name"_s); // архив района, Государственный архив, Ёлочный завод
    const rt::Dataset::LocateOptions ci = rt::Dataset::CaseInsensitive | rt::Dataset::PartialKey;
    struct Case {
        QString column;
        QVariant value;
        rt::Dataset::LocateOptions options;
        QString found; // empty: not found
    };
    const Case cases[] = {
        {u"name"_s, u"АРХИВ"_s, ci, u"архив района"_s},
        {u"name"_s, u"ёЛОЧ"_s, ci, u"Ёлочный завод"_s},
        {u"name"_s, u"архив"_s, rt::Dataset::PartialKey, u"архив района"_s},
        {u"name"_s, u"Архив"_s, rt::Dataset::PartialKey, QString()},
        {u"name"_s, u"государственный архив"_s, rt::Dataset::CaseInsensitive, u"Государственный архив"_s},
        {u"name"_s, u"государственный"_s, rt::Dataset::CaseInsensitive, QString()},
        {u"num"_s, 7, rt::Dataset::NoOption, u"Ёлочный завод"_s},
        {u"num"_s, u"9"_s, rt::Dataset::NoOption, u"архив района"_s},
        {u"code"_s, 1, rt::Dataset::NoOption, QString()}, // text "01" is not the number 1
        {u"rate"_s, QVariant(), rt::Dataset::NoOption, u"архив района"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.column + u' ' + c.value.toString()));
        ds->moveTo(1);
        const bool found = ds->locate(c.column, c.value, c.options);
        EXPECT_EQ(found, !c.found.isEmpty());
        EXPECT_EQ(ds->value(u"name"_s).toString(), c.found.isEmpty() ? u"Государственный архив"_s : c.found);
    }
    EXPECT_THROW(ds->locate(u"nosuch"_s, 1), rt::Error);

    ds->first();
    EXPECT_EQ(ds->lookup(u"name"_s, u"Ёлочный завод"_s, u"num"_s).toInt(), 7);
    EXPECT_FALSE(ds->lookup(u"name"_s, u"ёлочный завод"_s, u"num"_s).isValid()); // exact, same case
    EXPECT_EQ(ds->currentRow(), 0);
}

TEST_P(DatasetQuery, RefreshKeepsTheCurrentKeyOrGoesToTheFirstRow)
{
    add(u"a"_s);
    add(u"b"_s);
    add(u"c"_s);
    auto ds = orgs();
    ds->open();
    ds->moveTo(1);
    db.exec(u"INSERT INTO orgs (name) VALUES ('0')"_s);
    ds->setOrder(u"name"_s);
    ds->refresh();
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(ds->value(u"name"_s), QVariant(u"b"_s));
    db.exec(u"DELETE FROM orgs WHERE name = 'b'"_s);
    ds->refresh();
    EXPECT_EQ(ds->currentRow(), 0);
}

TEST_P(DatasetQuery, ReplacingTheQueryRunsItAtOnce)
{
    add(u"a"_s, {}, 1);
    auto ds = orgs();
    ds->open();
    ds->setSql(u"SELECT id, num FROM orgs"_s);
    EXPECT_EQ(ds->columnNames(), (QStringList{u"id"_s, u"num"_s}));
    EXPECT_THROW(ds->setSql(u"SELECT nosuch FROM orgs"_s), rt::DbError);
    EXPECT_EQ(ds->sql(), u"SELECT id, num FROM orgs"_s);
    EXPECT_EQ(ds->columnCount(), 2);
}

} // namespace

namespace dbtest {

// A query ending in a line comment is still narrowed by the filter.
TEST_P(DbFixture, FilterAfterATrailingLineComment)
{
    db.exec(u"INSERT INTO orgs (name) VALUES ('a'), ('b'), ('c')"_s);
    rt::Dataset ds(db, u"SELECT * FROM orgs -- every organisation"_s);
    ds.open();
    ASSERT_EQ(ds.recordCount(), 3);
    ds.setFilter(u"name = 'b'"_s);
    EXPECT_EQ(ds.recordCount(), 1);
}

// Whatever a registered SQL function throws ends the statement with an error
// instead of unwinding through the engine.
// The program's own functions are a file's (a server has its own).
TEST_F(DbFixture, ARegisteredFunctionsExceptionBecomesTheStatementsError)
{
    const struct {
        const char* name;
        std::function<void()> raise;
        QString text;
    } cases[] = {
        {"program error", [] { throw rt::Error(u"значение не годится"_s); }, u"значение не годится"_s},
        {"out of memory", [] { throw std::bad_alloc(); }, u"out of memory"_s},
        {"anything else", [] { throw 42; }, u"Ошибка в функции SQL"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db.registerFunction(u"broken"_s, [&c](const QVariant&) -> QVariant {
            c.raise();
            return {};
        });
        try {
            rt::Statement st(db, u"SELECT broken('x')"_s);
            st.step();
            ADD_FAILURE() << "no error raised";
        } catch (const rt::DbError& e) {
            EXPECT_EQ(e.message(), c.text);
        }
    }
    rt::Statement st(db, u"SELECT count(*) FROM orgs"_s);
    EXPECT_TRUE(st.step()) << "the connection goes on working";
}

} // namespace dbtest

TALVEN_ON_BOTH_ENGINES(DatasetQuery);
TALVEN_ON_BOTH_ENGINES(DbFixture);
