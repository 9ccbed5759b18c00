#include "runtime/db/SqlText.h"

#include <QList>

using namespace Qt::Literals::StringLiterals;

namespace rt::sqltext {

namespace {

struct Token {
    enum Kind { Word, Quoted, String, Punct } kind;
    QString text; // as written; quoted names without their quotes
    int depth;
};

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Reads a quoted run starting at i (the opening character) and returns its
// content with doubled closing characters undone; i ends after the close.
QString quoted(const QString& s, qsizetype& i, QChar close)
{
    QString out;
    ++i;
    while (i < s.size()) {
        if (s[i] == close) {
            if (close != u']' && i + 1 < s.size() && s[i + 1] == close) {
                out += close;
                i += 2;
                continue;
            }
            ++i;
            return out;
        }
        out += s[i++];
    }
    return out;
}

QList<Token> tokenize(const QString& s)
{
    QList<Token> out;
    int depth = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < s.size() && s[i + 1] == u'-') {
            while (i < s.size() && s[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
            const qsizetype end = s.indexOf(u"*/"_s, i + 2);
            i = end < 0 ? s.size() : end + 2;
        } else if (c == u'\'') {
            out.append({Token::String, quoted(s, i, u'\''), depth});
        } else if (c == u'"' || c == u'`') {
            out.append({Token::Quoted, quoted(s, i, c), depth});
        } else if (c == u'[') {
            out.append({Token::Quoted, quoted(s, i, u']'), depth});
        } else if (isWordStart(c)) {
            const qsizetype start = i;
            while (i < s.size() && isWordChar(s[i]))
                ++i;
            out.append({Token::Word, s.mid(start, i - start), depth});
        } else {
            if (c == u')')
                depth = depth > 0 ? depth - 1 : 0;
            out.append({Token::Punct, QString(c), depth});
            if (c == u'(')
                ++depth;
            ++i;
        }
    }
    return out;
}

bool isName(const Token& t)
{
    return t.kind == Token::Word || t.kind == Token::Quoted;
}

} // namespace

QString stripped(const QString& sql)
{
    qsizetype n = sql.size();
    while (n > 0 && (sql[n - 1].isSpace() || sql[n - 1] == u';'))
        --n;
    return sql.left(n).trimmed();
}

QString tableName(const QString& sql)
{
    const QList<Token> t = tokenize(sql);
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i].depth != 0 || t[i].kind != Token::Word ||
            t[i].text.compare(u"FROM"_s, Qt::CaseInsensitive) != 0)
            continue;
        if (i + 1 >= t.size() || !isName(t[i + 1]))
            return {};
        // schema.table: the table part
        if (i + 3 < t.size() && t[i + 2].kind == Token::Punct && t[i + 2].text == u"."_s && isName(t[i + 3]))
            return t[i + 3].text;
        return t[i + 1].text;
    }
    return {};
}

bool needsWrapping(const QString& sql)
{
    static const QStringList words = {u"WHERE"_s,  u"GROUP"_s, u"HAVING"_s,    u"ORDER"_s,  u"LIMIT"_s,
                                      u"WINDOW"_s, u"UNION"_s, u"INTERSECT"_s, u"EXCEPT"_s, u"VALUES"_s};
    for (const Token& t : tokenize(sql)) {
        if (t.depth == 0 && t.kind == Token::Word && words.contains(t.text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace rt::sqltext
