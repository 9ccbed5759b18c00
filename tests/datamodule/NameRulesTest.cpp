// The normalising rule of names: the folded form the search compares, the key
// the duplicate warning compares, the search condition, and the look-ups of
// the data module built on them.
#include "DataModuleFixture.h"

#include "data/NameRules.h"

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
    struct Case {
        QString typed;
        QString condition;
    };
    const Case cases[] = {
        {QString(), u"name_fold(shortname) LIKE '%%'"_s},
        {u" «» "_s, u"name_fold(shortname) LIKE '%%'"_s},
        {u"ДОМ"_s, any.arg(u"%дом%"_s)},
        {u"леспромхоз ЁЛКИНСКИЙ"_s, any.arg(u"%леспромхоз%"_s) + u" AND "_s + any.arg(u"%елкинский%"_s)},
        // A quote separates words; nothing the user types leaves the literal.
        {u"о'в"_s, any.arg(u"%о%"_s) + u" AND "_s + any.arg(u"%в%"_s)},
        {u"''"_s, u"name_fold(shortname) LIKE '%%'"_s},
        {u"100%"_s, any.arg(u"%100\\%%' ESCAPE '\\"_s)},
        {u"дом_"_s, any.arg(u"%дом\\_%' ESCAPE '\\"_s)},
        {u"a\\b"_s, any.arg(u"%а\\\\в%' ESCAPE '\\"_s)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data::nameSearchCondition(c.typed), c.condition) << c.typed.toStdString();
}

class NameLookUps : public DataModuleTest {
protected:
    void seed(rt::Connection& db) override
    {
        exec(db, u"INSERT INTO organisations (id, code, shortname) VALUES "
                 u"(1, '01.01-1', 'ООО «Ромашка»'),"
                 u"(2, '01.01-2', 'Завод «Звёздочка»'),"
                 u"(3, '01.01-3', 'Общество с ограниченной ответственностью Ромашка'),"
                 u"(4, '01.01-4', 'Лесхоз'),"
                 u"(5, '01.01-5', 'Школа № 5'),"
                 u"(6, '01.01-6', NULL)"_s);
        exec(db, u"INSERT INTO names (org_id, fullname, date_s, date_e) VALUES "
                 u"(4, 'Ёлкинский леспромхоз', '1950-03-01', '1991-12-31'),"
                 u"(4, 'ромашка ООО', NULL, '1949-01-01'),"
                 u"(5, 'Школа-семилетка', NULL, NULL)"_s);
    }
};

// File only for now: the name search and the numbering lock are not on the
// server yet (name_fold, name_key, the write lock at BEGIN).
TEST_F(NameLookUps, SqlFunctionsFollowTheRule)
{
    TDBModData& m = start();
    rt::Statement st(m.myServer, u"SELECT name_fold('«ЗВЁЗДОЧКА»'), name_key('ООО Ромашка'), "
                                 u"name_fold(NULL), name_key(NULL), name_fold(12)"_s);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), u"звездочка"_s);
    EXPECT_EQ(st.text(1), data::nameKey(u"ООО Ромашка"_s));
    EXPECT_EQ(st.value(2), QVariant(u""_s));
    EXPECT_EQ(st.value(3), QVariant(u""_s));
    EXPECT_EQ(st.text(4), u"12"_s);
    // The engine's function gives foldName for every kind of character: the
    // common ones it folds on its own, the rest through foldName.
    const QString pool = u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                         u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                         u" \t\r\n\u00a0\u2003\u2028\u202f'\"`«»„“”‘’‹›′″–—…№%_\\;.,-()"
                         u"\u0300\u0301\u0308\u0306ЀЂѐђѣІіÀàßİΣσ中\u2126\u2160"_s;
    rt::Statement one(m.myServer, u"SELECT name_fold(?1)"_s);
    quint32 seed = 1;
    for (int i = 0; i < 2000; ++i) {
        QString text;
        for (int k = 0; k < 1 + i % 9; ++k) {
            seed = seed * 1103515245u + 12345u;
            text += pool.at(qsizetype((seed >> 8) % quint32(pool.size())));
        }
        one.bind(1, text);
        ASSERT_TRUE(one.step());
        ASSERT_EQ(one.text(0), data::foldName(text)) << text.toStdString();
        one.reset();
    }
    // The same argument twice in a row, and another between, fold each as it is.
    rt::Statement rows(m.myServer, u"SELECT name_fold(shortname) FROM organisations ORDER BY id"_s);
    QStringList folded;
    while (rows.step())
        folded << rows.text(0);
    EXPECT_EQ(folded, (QStringList{u"ооо ромашка"_s, u"завод звездочка"_s,
                                   u"общество с ограниченной ответственностью ромашка"_s, u"лесхоз"_s,
                                   u"школа № 5"_s, u""_s}));
}

// File only for now: the name search and the numbering lock are not on the
// server yet (name_fold, name_key, the write lock at BEGIN).
TEST_F(NameLookUps, SameNamesAreFoundCurrentAndFormerButNotTheOrganisationItself)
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

// File only for now: the name search and the numbering lock are not on the
// server yet (name_fold, name_key, the write lock at BEGIN).
TEST_F(NameLookUps, TheRowAboutToBeStoredIsCheckedOnlyWhenNewOrRenamed)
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

// File only for now: the name search and the numbering lock are not on the
// server yet (name_fold, name_key, the write lock at BEGIN).
TEST_F(NameLookUps, FormerNamesFoundAreThoseHoldingAWordTheCurrentNameLacks)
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

} // namespace
