// The normalising rule of names: the folded form the search compares, the key
// the duplicate warning compares, the search condition, and the look-ups of
// the data module built on them.
#include "DataModuleFixture.h"

#include "data/NameRules.h"

#include <algorithm>
#include <optional>

namespace {

TEST(NameRules, FoldingIgnoresCaseYoQuotesSpacesAndLatinLookAlikes)
{
    struct Case {
        QString text;
        QString folded;
    };
    const Case cases[] = {
        {u"Звёздочка"_s, u"звездочка"_s},
        {u"ЁЛКИНСКИЙ  леспромхоз"_s, u"елкинский леспромхоз"_s},
        {u"  Завод «Прогресс» "_s, u"завод прогресс"_s},
        {u"Завод\"Прогресс\""_s, u"завод прогресс"_s},
        {u"„Заря“ ‘Север’ ‹Юг› `Восток`"_s, u"заря север юг восток"_s},
        // Latin letters typed in Cyrillic names: "ООО" with Latin O, "Сокол"
        // with Latin C and o, "РТС" with Latin P, T, C.
        {u"OOO Coкoл"_s, u"ооо сокол"_s},
        {u"PTC"_s, u"ртс"_s},
        {u"Е\u0308лка, за\u0301вод"_s, u"елка, завод"_s},
        {u"Школа\t№\u00a05\n"_s, u"школа № 5"_s},
        {u"Дом_Быта 100%"_s, u"дом_быта 100%"_s},
        // Hyphens and dashes part words as spaces do.
        {u"Дом-Быта"_s, u"дом быта"_s},
        {u"Ростов-на-Дону – филиал—2 − 1"_s, u"ростов на дону филиал 2 1"_s},
        {u"Дом ‑ ‐Быта-"_s, u"дом быта"_s},
        {QString(), QString()},
        {u"«»"_s, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data::foldName(c.text), c.folded) << c.text.toStdString();
    EXPECT_EQ(data::searchWords(u" леспромхоз\0 «ёлкинский» "_s),
              (QStringList{u"леспромхоз"_s, u"елкинский"_s}));
}

TEST(NameRules, KeysAreEqualExactlyForTheSameNameWrittenDifferently)
{
    struct Case {
        QString a;
        QString b;
        bool same;
    };
    const Case cases[] = {
        {u"ООО «Ромашка»"_s, u"Общество с ограниченной ответственностью \"Ромашка\""_s, true},
        {u"ООО «Ромашка»"_s, u"ромашка, ооо"_s, true},
        {u"OOO Ромашка"_s, u"ООО Ромашка"_s, true}, // Latin O
        {u"ОАО «Звёздочка»"_s, u"АО Звездочка"_s, true},
        {u"ПАО Звездочка"_s, u"публичное акционерное общество «Звездочка»"_s, true},
        {u"МУП «Водоканал»"_s, u"Муниципальное унитарное предприятие Водоканал"_s, true},
        {u"ФГУП Почта"_s, u"Федеральное государственное унитарное предприятие «Почта»"_s, true},
        {u"ФГБУ «Музей»"_s, u"федеральное государственное бюджетное учреждение музей"_s, true},
        {u"ГУП Лес"_s, u"государственное унитарное предприятие Лес"_s, true},
        {u"МКУ Архив"_s, u"Муниципальное казенное учреждение «Архив»"_s, true},
        {u"Ёлкинский леспромхоз"_s, u"ЕЛКИНСКИЙ   ЛЕСПРОМХОЗ"_s, true},
        {u"Ёлкинский леспромхоз"_s, u"Ёлкинскийлеспромхоз"_s, true},
        {u"Школа № 5"_s, u"Школа №5"_s, true},
        {u"Дом быта"_s, u"Дом-Быта"_s, true},
        // Different names stay different.
        {u"ООО «Ромашка»"_s, u"ЗАО «Ромашка»"_s, false},
        {u"ООО «Ромашка»"_s, u"Ромашка"_s, false},
        {u"ФГУП Почта"_s, u"ГУП Почта"_s, false},
        {u"Школа № 5"_s, u"Школа № 15"_s, false},
        {u"Ёлкинский леспромхоз"_s, u"Леспромхоз ёлкинский"_s, false},
        {u"Общество любителей книги"_s, u"ООО любителей книги"_s, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(data::nameKey(c.a) == data::nameKey(c.b), c.same)
            << c.a.toStdString() << " / " << c.b.toStdString() << ": " << data::nameKey(c.a).toStdString()
            << " / " << data::nameKey(c.b).toStdString();
    }
    EXPECT_EQ(data::nameKey(u" «» , "_s), QString());
}

TEST(NameRules, SearchConditionKeepsEveryWordInsideItsLiteral)
{
    const QString any = u"(name_fold(shortname) LIKE '%1' OR id IN (SELECT org_id FROM names WHERE "
                        u"name_fold(fullname) LIKE '%1'))"_s;
    // Two words: both in the current name, or one pass over the former names.
    const QString two =
        u"((name_fold(shortname) LIKE '%1' AND name_fold(shortname) LIKE '%2') OR id IN (SELECT n.org_id "
        u"FROM names n CROSS JOIN organisations o WHERE o.id = n.org_id AND (name_fold(n.fullname) LIKE '%1' "
        u"OR name_fold(n.fullname) LIKE '%2') GROUP BY n.org_id, o.shortname HAVING "
        u"(max(CASE WHEN name_fold(n.fullname) LIKE '%1' THEN 1 ELSE 0 END) = 1 OR name_fold(o.shortname) "
        u"LIKE '%1') "
        u"AND (max(CASE WHEN name_fold(n.fullname) LIKE '%2' THEN 1 ELSE 0 END) = 1 OR "
        u"name_fold(o.shortname) LIKE '%2')))"_s;
    struct Case {
        QString typed;
        QString condition;
    };
    const Case cases[] = {
        {QString(), u"name_fold(shortname) LIKE '%%'"_s},
        {u" «» "_s, u"name_fold(shortname) LIKE '%%'"_s},
        {u"ДОМ"_s, any.arg(u"%дом%"_s)},
        {u"леспромхоз ЁЛКИНСКИЙ"_s, two.arg(u"%леспромхоз%"_s, u"%елкинский%"_s)},
        {u"дом-быта"_s, two.arg(u"%дом%"_s, u"%быта%"_s)},
        // A quote separates words; nothing the user types leaves the literal.
        {u"о'в"_s, two.arg(u"%о%"_s, u"%в%"_s)},
        {u"''"_s, u"name_fold(shortname) LIKE '%%'"_s},
        {u"100%"_s, any.arg(u"%100\\%%' ESCAPE '\\"_s)},
        {u"дом_"_s, any.arg(u"%дом\\_%' ESCAPE '\\"_s)},
        {u"a\\b"_s, any.arg(u"%а\\\\в%' ESCAPE '\\"_s)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data::nameSearchCondition(c.typed), c.condition) << c.typed.toStdString();
}

// A register with a few current and former names, as a file or on a server
// (made by the same schema code the administrator's tool runs), and the data
// module opened on it.
class NameLookUps : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override
    {
        TDBModData::ConnectFailedDelayMs = 0;
        if (GetParam() == test::Engine::File) {
            test::createRegister(work.file(u"talvendata.sdb"_s), [this](rt::Connection& db) { seed(db); });
            return;
        }
        server.emplace();
        rt::Connection db;
        db.openServer(server->uri());
        data::createSchema(db);
        seed(db);
        test::writeFile(work.file(u"talven.ini"_s),
                        "[DATABASE]\r\nserver=" + server->uri().toUtf8() + "\r\n");
    }
    void TearDown() override { mod.reset(); }

    TDBModData& start()
    {
        mod = std::make_unique<TDBModData>();
        EXPECT_FALSE(mod->ConnectFailed) << "the fixture database must open";
        return *mod;
    }

    static void exec(rt::Connection& db, const QString& sql) { db.exec(sql); }

    void seed(rt::Connection& db)
    {
        exec(db, u"INSERT INTO organisations (id, code, shortname) VALUES "
                 u"(1, '01.01-1', 'ООО «Ромашка»'),"
                 u"(2, '01.01-2', 'Завод «Звёздочка»'),"
                 u"(3, '01.01-3', 'Общество с ограниченной ответственностью Ромашка'),"
                 u"(4, '01.01-4', 'Лесхоз'),"
                 u"(5, '01.01-5', 'Школа № 5'),"
                 u"(6, '01.01-6', NULL),"
                 u"(7, '01.01-7', 'Дом-Быта')"_s);
        exec(db, u"INSERT INTO names (org_id, fullname, date_s, date_e) VALUES "
                 u"(4, 'Ёлкинский леспромхоз', '1950-03-01', '1991-12-31'),"
                 u"(4, 'ромашка ООО', NULL, '1949-01-01'),"
                 u"(5, 'Школа-семилетка', NULL, NULL),"
                 u"(7, 'Комбинат бытовых услуг', NULL, '1990-01-01')"_s);
    }

    // The ids of the organisations the search for a text finds, as the
    // main window's list narrows to them.
    QList<qlonglong> found(TDBModData& m, const QString& text)
    {
        m.myOrgs->setFilter(data::nameSearchCondition(text));
        QList<qlonglong> ids;
        const int id = m.myOrgs->columnIndex(u"id"_s);
        for (int row = 0; row < m.myOrgs->recordCount(); ++row)
            ids << rt::asInt(m.myOrgs->value(row, id));
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    test::ScopedWorkDir work;
    std::optional<test::ServerDatabase> server;
    std::unique_ptr<TDBModData> mod;
};

// The engine's SQL function of one argument gives what the rule gives, for
// texts of 1 to longest pieces of the pool taken pseudo-randomly (the same
// texts every run).
void expectSqlFollows(rt::Connection& db, const QString& function, QString (*rule)(const QString&),
                      const QStringList& pool, int texts, int longest)
{
    rt::Statement one(db, u"SELECT %1(?1)"_s.arg(function));
    quint32 seed = 1;
    for (int i = 0; i < texts; ++i) {
        QString text;
        for (int k = 0; k < 1 + i % longest; ++k) {
            seed = seed * 1103515245u + 12345u;
            text += pool.at(qsizetype((seed >> 8) % quint32(pool.size())));
        }
        one.bind(1, text);
        ASSERT_TRUE(one.step());
        ASSERT_EQ(one.text(0), rule(text)) << text.toStdString();
        one.reset();
    }
}

TEST_P(NameLookUps, SqlFunctionsFollowTheRule)
{
    TDBModData& m = start();
    rt::Statement st(m.myServer, u"SELECT name_fold('«ЗВЁЗДОЧКА»'), name_key('ООО Ромашка'), "
                                 u"name_fold(NULL), name_key(NULL)"_s);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), u"звездочка"_s);
    EXPECT_EQ(st.text(1), data::nameKey(u"ООО Ромашка"_s));
    EXPECT_EQ(st.value(2), QVariant(u""_s));
    EXPECT_EQ(st.value(3), QVariant(u""_s));
    if (GetParam() == test::Engine::File) {
        // A file's column may hold a number where a name belongs.
        rt::Statement number(m.myServer, u"SELECT name_fold(12)"_s);
        ASSERT_TRUE(number.step());
        EXPECT_EQ(number.text(0), u"12"_s);
    }
    // The engine's function gives foldName for every kind of character: the
    // file's the common ones on its own and the rest through foldName, the
    // server's through its own lower case and translations.
    QStringList pool;
    for (const QChar c : u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                         u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                         u" \t\r\n\u00a0\u2003\u2028\u202f'\"`«»„“”‘’‹›′″–—‐‑−…№%_\\;.,-()"
                         u"\u0300\u0301\u0308\u0306ЀЂѐђѣІіÀàßİΣσς中\u2126\u2160"_s)
        pool << QString(c);
    expectSqlFollows(m.myServer, data::NameFoldFunction, &data::foldName, pool, 2000, 9);
    // The same argument twice in a row, and another between, fold each as it is.
    rt::Statement rows(m.myServer, u"SELECT name_fold(shortname) FROM organisations ORDER BY id"_s);
    QStringList folded;
    while (rows.step())
        folded << rows.text(0);
    EXPECT_EQ(folded, (QStringList{u"ооо ромашка"_s, u"завод звездочка"_s,
                                   u"общество с ограниченной ответственностью ромашка"_s, u"лесхоз"_s,
                                   u"школа № 5"_s, u""_s, u"дом быта"_s}));
}

// Every character the engine may meet in a name, each after a letter (which
// also puts a sigma where the server's lower case would make it final).
TEST_P(NameLookUps, SqlFoldAgreesOnEveryCharacter)
{
    TDBModData& m = start();
    QString all;
    for (char32_t u = 1; u <= 0xFFFF; ++u) {
        if (!QChar::isSurrogate(u) && QChar::category(u) != QChar::Other_NotAssigned)
            all += QChar(char16_t(u));
    }
    rt::Statement st(m.myServer,
                     u"WITH RECURSIVE i(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM i WHERE n < ?2) "
                     u"SELECT name_fold('ж' || substr(?1, n, 1)) FROM i ORDER BY n"_s);
    st.bind(1, all).bind(2, qlonglong(all.size()));
    QStringList differ;
    for (const QChar c : all) {
        ASSERT_TRUE(st.step());
        if (st.text(0) != data::foldName(u'ж' + QString(c)))
            differ << u"U+%1"_s.arg(uint(c.unicode()), 4, 16, QChar(u'0'));
    }
    EXPECT_EQ(differ, QStringList());
}

TEST_P(NameLookUps, SqlKeyAgreesWithTheRule)
{
    TDBModData& m = start();
    // Legal forms written out, abbreviated, in Latin look-alikes; words,
    // numbers and what parts them; letters and numbers that are not decimal
    // digits; a letter outside the Basic Multilingual Plane.
    const QStringList pool =
        u"ООО|OOO|общество|с|ограниченной|ответственностью|ОАО|ПАО|ао|акционерное|Открытое|федеральное|"
        u"ГОСУДАРСТВЕННОЕ|унитарное|предприятие|бюджетное|учреждение|казённое|МУП|ФГУП|ИП|Ромашка|Ёлкинский|"
        u"№|5|15| |  |«|»|-|,|.|_|²|\u2160|中|\U0001D400|\u0301|é|ǅ"_s.split(u'|');
    expectSqlFollows(m.myServer, data::NameKeyFunction, &data::nameKey, pool, 1500, 8);
}

// The main window's list narrowed by the search: every word in the current
// name or in a former name, in any order, hyphens as spaces.
TEST_P(NameLookUps, SearchFindsByEveryWordInTheCurrentOrAFormerName)
{
    TDBModData& m = start();
    m.myOrgs->open();
    struct Case {
        QString typed;
        QList<qlonglong> ids;
    };
    const Case cases[] = {
        {u"ромашка"_s, {1, 3, 4}},
        {u"ООО «РОМАШКА»"_s, {1, 4}},
        {u"звездочка завод"_s, {2}},
        {u"леспромхоз ёлкинский"_s, {4}},
        {u"лесхоз ёлкинский"_s, {4}}, // one word current, one former
        {u"лесхоз ромашка ёлкинский"_s, {4}},
        {u"ёлкинский школа"_s, {}},
        {u"дом быта"_s, {7}},
        {u"дом-быта"_s, {7}},
        {u"быта комбинат"_s, {7}},
        {u"школа семилетка"_s, {5}},
        {u"школа-семилетка № 5"_s, {5}},
        {u"100%"_s, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(m, c.typed), c.ids) << c.typed.toStdString();
}

TEST_P(NameLookUps, SameNamesAreFoundCurrentAndFormerButNotTheOrganisationItself)
{
    TDBModData& m = start();
    const auto ids = [](const QList<TDBModData::SameName>& found) {
        QList<qlonglong> list;
        for (const auto& s : found)
            list << s.id;
        return list;
    };
    const QList<TDBModData::SameName> found = m.FindSameNames(u"OOO \"РОМАШКА\""_s, QVariant());
    EXPECT_EQ(ids(found), (QList<qlonglong>{1, 3, 4}));
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].code, u"01.01-1"_s);
    EXPECT_EQ(found[0].shortname, u"ООО «Ромашка»"_s);
    EXPECT_EQ(found[0].formerName, QString());
    EXPECT_EQ(found[2].shortname, u"Лесхоз"_s);
    EXPECT_EQ(found[2].formerName, u"ромашка ООО"_s);

    EXPECT_EQ(ids(m.FindSameNames(u"ООО Ромашка"_s, qlonglong(3))), (QList<qlonglong>{1, 4}));
    EXPECT_EQ(ids(m.FindSameNames(u"ООО Ромашка"_s, QVariant(), 2)), (QList<qlonglong>{1, 3}));
    EXPECT_EQ(ids(m.FindSameNames(u"елкинский леспромхоз"_s, QVariant())), (QList<qlonglong>{4}));
    EXPECT_TRUE(m.FindSameNames(u"Ромашка"_s, QVariant()).isEmpty());
    EXPECT_TRUE(m.FindSameNames(u"«»"_s, QVariant()).isEmpty()) << "no key, no look-up";
}

TEST_P(NameLookUps, TheRowAboutToBeStoredIsCheckedOnlyWhenNewOrRenamed)
{
    TDBModData& m = start();
    m.myOrgs->open();
    ASSERT_TRUE(m.myOrgs->locate(u"id"_s, qlonglong(1)));
    EXPECT_TRUE(m.SameNamesBeforePost(u"ООО «Ромашка»"_s).isEmpty()) << "nothing is being edited";
    m.myOrgs->edit();
    EXPECT_TRUE(m.SameNamesBeforePost(u"ООО «Ромашка»"_s).isEmpty()) << "the stored name";
    EXPECT_EQ(m.SameNamesBeforePost(u"ООО Ромашка"_s).size(), 2) << "renamed: the others only";
    EXPECT_EQ(m.SameNamesBeforePost(u"ЗАВОД ЗВЕЗДОЧКА"_s).size(), 1);
    m.myOrgs->cancel();
    m.myOrgs->append();
    EXPECT_EQ(m.SameNamesBeforePost(u"ООО «Ромашка»"_s).size(), 3);
    m.myOrgs->cancel();
}

TEST_P(NameLookUps, FormerNamesFoundAreThoseHoldingAWordTheCurrentNameLacks)
{
    TDBModData& m = start();
    m.myOrgs->open();
    ASSERT_TRUE(m.myOrgs->locate(u"id"_s, qlonglong(4)));
    EXPECT_EQ(m.FormerNamesFound(u"леспромхоз елкинский"_s),
              (QStringList{u"Ёлкинский леспромхоз (с 01.03.1950 по 31.12.1991)"_s}));
    EXPECT_EQ(m.FormerNamesFound(u"ромашка"_s), (QStringList{u"ромашка ООО (по 01.01.1949)"_s}));
    EXPECT_EQ(m.FormerNamesFound(u"хоз ромашка ёлкин"_s),
              (QStringList{u"ромашка ООО (по 01.01.1949)"_s,
                           u"Ёлкинский леспромхоз (с 01.03.1950 по 31.12.1991)"_s}));
    EXPECT_TRUE(m.FormerNamesFound(u"лесхоз"_s).isEmpty()) << "the current name holds it";
    ASSERT_TRUE(m.myOrgs->locate(u"id"_s, qlonglong(5)));
    EXPECT_EQ(m.FormerNamesFound(u"семилетка"_s), (QStringList{u"Школа-семилетка"_s}));
}

INSTANTIATE_TEST_SUITE_P(Engines, NameLookUps, ::testing::Values(test::Engine::File, test::Engine::Server),
                         test::engineName);

} // namespace
