// The name search (Enter in the search box) against a plain oracle: the rows
// found are the names whose my_lower contains the box's text in lower case,
// for random texts of every kind (quotes, wildcards, backslashes, NUL, line
// breaks, letters of many scripts, lone surrogates, texts far too long), and
// no text ever gives an error.
#include "MainWindowFixture.h"

#include "ui/main/FilterParts.h"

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
        const QStringList fixed{
            u"Завод «Прогресс»"_s, u"O'Brien и партнёры"_s, u"100% Качество"_s, u"Дом_Быта"_s, u"a\\b"_s,
            u"ЁЛКА и ёлка"_s,      QString(3000, u'я')};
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
    }
};

TEST_F(SearchOracle, FoundRowsAreTheNamesThatContainTheText)
{
    start();
    QStringList all = names();
    QRandomGenerator rnd(Seed + 1);
    QStringList texts{QString(30000, u'я'),
                      QString(SearchTextLimit + 5, u'a'),
                      u"a\0b"_s,
                      QString(1, u'\0'),
                      u"''"_s,
                      u"\\%"_s};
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
        QStringList expected;
        for (const QString& name : std::as_const(all)) {
            if (my_lower(name).contains(needle))
                expected << name;
        }
        QStringList found = names();
        found.sort();
        expected.sort();
        ASSERT_EQ(found, expected) << "text: " << typed.toStdString();
        QTest::keyClick(w().edSearch, Qt::Key_Escape);
    }
    EXPECT_TRUE(script.messages().isEmpty()) << script.messages().first().text.toStdString();
}

} // namespace
