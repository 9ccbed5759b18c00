// The name search (Enter in the search box) against a plain oracle: the rows
// found are the organisations whose folded current name or one of whose
// folded former names holds each word of the box's text; they include every
// name whose my_lower contains the text in lower case; for random texts of
// every kind (quotes, wildcards, backslashes, NUL, line breaks, letters of
// many scripts, lone surrogates, texts far too long), and no text ever gives
// an error.
#include "MainWindowFixture.h"

#include "data/NameRules.h"
#include "ui/main/FilterParts.h"

#include <QMap>

#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Characters of every kind a user can type or paste.
const QString& pool()
{
    static const QString chars = u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВЕЁЖЗИЙКЛМЯ"
                                 u"abcdefxyzABCXYZ0123456789 '\"%_\\;-()#*?[]^$.,"
                                 u"ßİıΣσςéÉ中文\u0301\u00a0\t\r\n"_s +
                                 QChar(u'\0') + QString::fromUcs4(U"\U0001F600");
    return chars;
}

QString randomText(QRandomGenerator& rnd, int maxLength, bool forName)
{
    QString s;
    const int n = int(rnd.bounded(maxLength + 1));
    while (s.size() < n) {
        if (!forName && rnd.bounded(20) == 0) {
            s += QChar(char16_t(0xD800 + rnd.bounded(0x800))); // a lone surrogate
            continue;
        }
        const QChar c = pool().at(rnd.bounded(int(pool().size())));
        if (forName && (c == u'\0' || c.isSurrogate()))
            s += u'ж';
        else if (c.isHighSurrogate())
            s += pool().mid(pool().indexOf(c), 2);
        else if (!c.isSurrogate())
            s += c;
    }
    return s;
}

class SearchOracle : public MainWindowTest {
protected:
    static constexpr quint32 Seed = 20261224;
    void seed(rt::Connection& db) override
    {
        QRandomGenerator rnd(Seed);
        rt::Statement st(db, u"INSERT INTO organisations (shortname) VALUES (?1)"_s);
        const QStringList fixed{u"Завод «Прогресс»"_s,
                                u"O'Brien и партнёры"_s,
                                u"100% Качество"_s,
                                u"Дом_Быта"_s,
                                u"a\\b"_s,
                                u"ЁЛКА и ёлка"_s,
                                QString(3000, u'я'),
                                u"Ёлкинский «леспромхоз»"_s};
        for (const QString& name : fixed) {
            st.bind(1, name);
            st.exec();
            st.reset();
        }
        for (int i = 0; i < 40; ++i) {
            st.bind(1, randomText(rnd, 30, true));
            st.exec();
            st.reset();
        }
        st.bind(1, QVariant());
        st.exec();
        // Former names of every third organisation, one or two each.
        rt::Statement former(db, u"INSERT INTO names (org_id, fullname) VALUES (?1, ?2)"_s);
        for (qlonglong id = 1; id <= 48; id += 3) {
            for (int k = 0; k <= id % 2; ++k) {
                former.bind(1, id);
                former.bind(2, randomText(rnd, 20, true));
                former.exec();
                former.reset();
            }
        }
    }

    // Each organisation's current name, and its former names.
    struct Org {
        QString name;
        QStringList former;
    };
    QList<Org> register_() const
    {
        QMap<qlonglong, Org> orgs;
        rt::Statement st(DBMod->myServer, u"SELECT id, shortname FROM organisations"_s);
        while (st.step())
            orgs[st.int64(0)].name = st.text(1);
        rt::Statement names(DBMod->myServer, u"SELECT org_id, fullname FROM names"_s);
        while (names.step())
            orgs[names.int64(0)].former << names.text(1);
        return orgs.values();
    }
};

TEST_P(SearchOracle, FoundRowsAreTheOrganisationsWhoseNamesHoldEveryWord)
{
    start();
    const QList<Org> orgs = register_();
    QStringList all;
    for (const Org& org : orgs)
        all << org.name << org.former;
    QRandomGenerator rnd(Seed + 1);
    QStringList texts{QString(30000, u'я'),
                      QString(SearchTextLimit + 5, u'a'),
                      u"a\0b"_s,
                      QString(1, u'\0'),
                      u"''"_s,
                      u"\\%"_s,
                      u"леспромхоз ЕЛКИНСКИЙ"_s};
    for (int i = 0; i < 150; ++i) {
        if (rnd.bounded(2) == 0) {
            // A piece of a name, in any case, so that many searches find rows.
            const QString& name = all.at(rnd.bounded(int(all.size())));
            const int from = name.isEmpty() ? 0 : int(rnd.bounded(int(name.size())));
            QString piece = name.mid(from, 1 + rnd.bounded(8));
            texts << (rnd.bounded(2) ? piece.toUpper() : piece);
        } else {
            texts << randomText(rnd, 12, false);
        }
    }
    for (const QString& typed : std::as_const(texts)) {
        w().edSearch->setText(typed);
        const QString text = w().edSearch->text();
        ASSERT_LE(text.size(), SearchTextLimit);
        QTest::keyClick(w().edSearch, Qt::Key_Return);
        const QString needle = QString(text).remove(QChar(u'\0')).toLower();
        const QStringList words = data::searchWords(text);
        QStringList expected;
        for (const Org& org : orgs) {
            const bool found = std::all_of(words.cbegin(), words.cend(), [&](const QString& word) {
                if (data::foldName(org.name).contains(word))
                    return true;
                return std::any_of(org.former.cbegin(), org.former.cend(),
                                   [&](const QString& f) { return data::foldName(f).contains(word); });
            });
            if (found)
                expected << org.name;
            // Everything the plain lower-case search finds is found still.
            if (my_lower(org.name).contains(needle)) {
                ASSERT_TRUE(found) << "text: " << typed.toStdString() << " name: " << org.name.toStdString();
            }
        }
        QStringList found = names();
        found.sort();
        expected.sort();
        ASSERT_EQ(found, expected) << "text: " << typed.toStdString();
        QTest::keyClick(w().edSearch, Qt::Key_Escape);
    }
    EXPECT_TRUE(script.messages().isEmpty()) << script.messages().first().text.toStdString();
}

TALVEN_ON_BOTH_ENGINES(SearchOracle);

} // namespace
