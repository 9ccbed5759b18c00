#include "data/NameRules.h"

#include "runtime/sqlite/Sqlite.h"

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace data {

namespace {

bool isQuote(char16_t c)
{
    switch (c) {
    case u'"':
    case u'\'':
    case u'`':
    case u'«':
    case u'»':
    case u'„':
    case u'“':
    case u'”':
    case u'‟':
    case u'‘':
    case u'’':
    case u'‚':
    case u'‛':
    case u'‹':
    case u'›':
    case u'′':
    case u'″':
        return true;
    default:
        return false;
    }
}

// Hyphens and dashes join words that archivists type either way ("Дом-Быта",
// "дом быта", "Ростов-на-Дону"): they part words as a space does.
bool isDash(char16_t c)
{
    return c == u'-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212;
}

// Marks written over a letter that a searcher does not type: the stress
// accents and the diaeresis of a decomposed ё.
bool isIgnoredMark(char16_t c)
{
    return c == 0x0300 || c == 0x0301 || c == 0x0308;
}

// A lower-case Latin letter that looks like a Cyrillic one (in one of its
// cases), as that Cyrillic letter; 0 for any other character.
char16_t cyrillicLookAlike(char16_t c)
{
    switch (c) {
    case u'a':
        return u'а';
    case u'b':
        return u'в';
    case u'c':
        return u'с';
    case u'e':
        return u'е';
    case u'h':
        return u'н';
    case u'k':
        return u'к';
    case u'm':
        return u'м';
    case u'o':
        return u'о';
    case u'p':
        return u'р';
    case u't':
        return u'т';
    case u'x':
        return u'х';
    case u'y':
        return u'у';
    default:
        return 0;
    }
}

// The usual legal forms: the abbreviation the key uses, and how the form is
// written (its other abbreviations and its words in full).
struct LegalForm {
    QString key;
    QStringList spellings;
};

const std::vector<LegalForm>& legalFormTable()
{
    static const std::vector<LegalForm> table{
        {u"ооо"_s, {u"общество с ограниченной ответственностью"_s}},
        {u"ао"_s,
         {u"оао"_s, u"пао"_s, u"открытое акционерное общество"_s, u"публичное акционерное общество"_s,
          u"акционерное общество"_s}},
        {u"зао"_s, {u"закрытое акционерное общество"_s}},
        {u"тоо"_s, {u"товарищество с ограниченной ответственностью"_s}},
        {u"муп"_s, {u"муниципальное унитарное предприятие"_s}},
        {u"гуп"_s, {u"государственное унитарное предприятие"_s}},
        {u"фгуп"_s, {u"федеральное государственное унитарное предприятие"_s}},
        {u"фгбу"_s, {u"федеральное государственное бюджетное учреждение"_s}},
        {u"гбу"_s, {u"государственное бюджетное учреждение"_s}},
        {u"гбуз"_s, {u"государственное бюджетное учреждение здравоохранения"_s}},
        {u"гку"_s, {u"государственное казённое учреждение"_s}},
        {u"гау"_s, {u"государственное автономное учреждение"_s}},
        {u"мбу"_s, {u"муниципальное бюджетное учреждение"_s}},
        {u"мку"_s, {u"муниципальное казённое учреждение"_s}},
        {u"мау"_s, {u"муниципальное автономное учреждение"_s}},
        {u"ип"_s, {u"индивидуальный предприниматель"_s}},
    };
    return table;
}

// One way of writing a legal form, as the words of its folded text.
struct Spelling {
    QStringList words;
    QString key;
};

QStringList keyWords(const QString& text);

// Every spelling of every form, the abbreviations themselves included, the
// longest first so that "федеральное государственное унитарное предприятие"
// wins over "государственное унитарное предприятие".
const std::vector<Spelling>& spellings()
{
    static const std::vector<Spelling> all = [] {
        std::vector<Spelling> list;
        for (const LegalForm& form : legalFormTable()) {
            list.push_back({{form.key}, form.key});
            for (const QString& s : form.spellings)
                list.push_back({keyWords(s), form.key});
        }
        std::stable_sort(list.begin(), list.end(), [](const Spelling& a, const Spelling& b) {
            return a.words.size() > b.words.size();
        });
        return list;
    }();
    return all;
}

// The runs of letters and digits of the folded text (by code point, so a
// letter outside the Basic Multilingual Plane is a letter too; digits are
// decimal digits, as a server's [[:alnum:]] takes them).
QStringList keyWords(const QString& text)
{
    QStringList words;
    QString word;
    const QString folded = foldName(text);
    for (qsizetype i = 0; i < folded.size();) {
        char32_t c = folded.at(i).unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < folded.size() && folded.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(folded.at(i), folded.at(i + 1));
            length = 2;
        }
        if (QChar::isLetter(c) || QChar::isDigit(c)) {
            word.append(folded.constData() + i, length);
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
        i += length;
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

// The word as the contents of a LIKE pattern literal: quotes doubled, the
// pattern characters escaped with "\" (the caller adds the ESCAPE clause).
QString likeContents(const QString& word)
{
    QString literal;
    literal.reserve(word.size() + 4);
    for (const QChar c : word) {
        if (c == u'\'')
            literal += u"''"_s;
        else if (c == u'%' || c == u'_' || c == u'\\') {
            literal += u'\\';
            literal += c;
        } else
            literal += c;
    }
    return literal;
}

// folded LIKE '%word%', folded an SQL expression of a folded name.
QString foldedContains(const QString& folded, const QString& word)
{
    const QString contents = likeContents(word);
    QString pattern = folded + u" LIKE '%"_s + contents + u"%'"_s;
    if (contents.size() != word.size())
        pattern += u" ESCAPE '\\'"_s;
    return pattern;
}

QString containsPattern(const QString& column, const QString& word)
{
    return foldedContains(NameFoldFunction + u'(' + column + u')', word);
}

// The Cyrillic letter (as UTF-8) that a lower-case Latin letter looks like;
// null for any other byte.
const char* cyrillicLookAlikeUtf8(char c)
{
    switch (c) {
    case 'a':
        return "\xD0\xB0";
    case 'b':
        return "\xD0\xB2";
    case 'c':
        return "\xD1\x81";
    case 'e':
        return "\xD0\xB5";
    case 'h':
        return "\xD0\xBD";
    case 'k':
        return "\xD0\xBA";
    case 'm':
        return "\xD0\xBC";
    case 'o':
        return "\xD0\xBE";
    case 'p':
        return "\xD1\x80";
    case 't':
        return "\xD1\x82";
    case 'x':
        return "\xD1\x85";
    case 'y':
        return "\xD1\x83";
    default:
        return nullptr;
    }
}

// foldName on UTF-8 for the characters names are made of (ASCII, Russian
// letters, the usual quotes, spaces and marks), appending to out; false,
// with out unfinished, at the first other character.
bool foldUtf8Common(QByteArrayView in, QByteArray& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const qsizetype n = in.size();
    bool space = false;
    const auto put = [&](const char* bytes, qsizetype size) {
        if (space) {
            out += ' ';
            space = false;
        }
        out.append(bytes, size);
    };
    const auto wordBreak = [&] { space = !out.isEmpty(); };
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            char c = char(b);
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            if (c == '"' || c == '\'' || c == '`' || c == '-' || c == ' ' || (c >= '\t' && c <= '\r'))
                wordBreak();
            else if (c == 0)
                return false;
            else if (const char* cyrillic = cyrillicLookAlikeUtf8(c))
                put(cyrillic, 2);
            else
                put(&c, 1);
            ++i;
            continue;
        }
        const unsigned char s = i + 1 < n ? p[i + 1] : 0;
        if (b == 0xD0 && s >= 0x90 && s <= 0xBF) {
            // А–П to а–п, Р–Я to р–я; а–п as they are.
            char lower[2] = {char(0xD0), char(s)};
            if (s <= 0x9F)
                lower[1] = char(s + 0x20);
            else if (s <= 0xAF)
                lower[0] = char(0xD1), lower[1] = char(s - 0x20);
            put(lower, 2);
            i += 2;
        } else if (b == 0xD1 && s >= 0x80 && s <= 0x8F) {
            put(reinterpret_cast<const char*>(p + i), 2);
            i += 2;
        } else if ((b == 0xD0 && s == 0x81) || (b == 0xD1 && s == 0x91)) {
            put("\xD0\xB5", 2); // Ё, ё
            i += 2;
        } else if (b == 0xC2 && (s == 0xAB || s == 0xBB || s == 0xA0 || s == 0x85)) {
            wordBreak(); // « » and the no-break space
            i += 2;
        } else if (b == 0xCC && (s == 0x80 || s == 0x81 || s == 0x88)) {
            i += 2; // stress and diaeresis marks
        } else if (b == 0xE2 && s == 0x80 && i + 2 < n) {
            const unsigned char t = p[i + 2];
            if (t <= 0x8A || (t >= 0x90 && t <= 0x95) || t == 0xA8 || t == 0xA9 || t == 0xAF ||
                (t >= 0x98 && t <= 0x9F) || t == 0xB2 || t == 0xB3 || t == 0xB9 || t == 0xBA)
                wordBreak(); // spaces, hyphens and dashes, quotes, primes
            else if (t <= 0xBF)
                put(reinterpret_cast<const char*>(p + i), 3); // dashes and other punctuation
            else
                return false;
            i += 3;
        } else if (b == 0xE2 && s == 0x84 && i + 2 < n && p[i + 2] == 0x96) {
            put(reinterpret_cast<const char*>(p + i), 3); // №
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

// The SQL function over foldName. A search with several words folds the same
// name once for each word, one call after the other: the last one is kept.
void foldNameFunction(QByteArrayView text, QByteArray& out)
{
    thread_local QByteArray lastText;
    thread_local QByteArray lastFold;
    if (text == QByteArrayView(lastText) && !lastText.isNull()) {
        out = lastFold;
        return;
    }
    if (!foldUtf8Common(text, out))
        out = foldName(QString::fromUtf8(text)).toUtf8();
    lastText = text.toByteArray();
    lastFold = out;
}

void nameKeyFunction(QByteArrayView text, QByteArray& out)
{
    out = nameKey(QString::fromUtf8(text)).toUtf8();
}

} // namespace

QString foldName(const QString& text)
{
    const QString lower = text.toLower();
    QString folded;
    folded.reserve(lower.size());
    bool space = false;
    for (const QChar qc : lower) {
        char16_t c = qc.unicode();
        if (isIgnoredMark(c))
            continue;
        if (isQuote(c) || isDash(c) || qc.isSpace()) {
            space = !folded.isEmpty();
            continue;
        }
        if (c == u'ё')
            c = u'е';
        else if (const char16_t cyrillic = cyrillicLookAlike(c))
            c = cyrillic;
        if (space) {
            folded += u' ';
            space = false;
        }
        folded += QChar(c);
    }
    return folded;
}

QStringList searchWords(const QString& text)
{
    // No stored name holds a NUL or half of a surrogate pair (the register
    // keeps UTF-8 up to its first NUL): such characters typed are left out.
    QString typed;
    typed.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            typed += c;
            typed += text.at(++i);
        } else if (c != u'\0' && !c.isSurrogate()) {
            typed += c;
        }
    }
    return foldName(typed).split(u' ', Qt::SkipEmptyParts);
}

QString nameKey(const QString& text)
{
    const QStringList words = keyWords(text);
    QStringList forms;
    QString rest;
    for (qsizetype i = 0; i < words.size();) {
        const Spelling* found = nullptr;
        for (const Spelling& s : spellings()) {
            if (i + s.words.size() <= words.size() &&
                std::equal(s.words.begin(), s.words.end(), words.begin() + i)) {
                found = &s;
                break;
            }
        }
        if (found) {
            forms << found->key;
            i += found->words.size();
        } else {
            rest += words.at(i);
            ++i;
        }
    }
    if (forms.isEmpty() && rest.isEmpty())
        return QString();
    forms.sort();
    return forms.join(u' ') + u'|' + rest;
}

void registerNameFunctions(rt::Connection& db)
{
    db.registerFunction(NameFoldFunction, &foldNameFunction);
    db.registerFunction(NameKeyFunction, &nameKeyFunction);
}

QString nameSearchCondition(const QString& text)
{
    const QStringList words = searchWords(text);
    if (words.isEmpty())
        return NameFoldFunction + u"(shortname) LIKE '%%'"_s;
    if (words.size() == 1)
        return u'(' + containsPattern(u"shortname"_s, words[0]) +
               u" OR id IN (SELECT org_id FROM names WHERE "_s + containsPattern(u"fullname"_s, words[0]) +
               u"))"_s;
    // Every word in the current name; or else one pass over the former
    // names: those holding any of the words, grouped by organisation with its
    // current name (folded once for the group), each word in one of them.
    QStringList inName, inAnyFormer, inEach;
    for (const QString& word : words) {
        inName << containsPattern(u"shortname"_s, word);
        inAnyFormer << containsPattern(u"n.fullname"_s, word);
        inEach << u"(max(CASE WHEN "_s + containsPattern(u"n.fullname"_s, word) +
                      u" THEN 1 ELSE 0 END) = 1 OR "_s + containsPattern(u"o.shortname"_s, word) + u')';
    }
    return u"(("_s + inName.join(u" AND "_s) +
           u") OR id IN (SELECT n.org_id FROM names n CROSS JOIN organisations o WHERE o.id = n.org_id AND ("_s +
           inAnyFormer.join(u" OR "_s) + u") GROUP BY n.org_id, o.shortname HAVING "_s +
           inEach.join(u" AND "_s) + u"))"_s;
}

namespace {

// The fold of a kept name; one the database kept but has not folded yet is
// folded here.
QString keptFold(const QString& row)
{
    return u"coalesce(%1.folded, %2(%1.source))"_s.arg(row, NameFoldFunction);
}

// A file: the organisations whose kept current name holds every word, each
// word it lacks taken from the organisations with a former name holding it
// (one pass over the former names for each word, read once into a set).
QString fileKeptCondition(const QStringList& words)
{
    const auto contains = [](const QString& row, const QString& word) {
        return u"instr(%1, '%2') > 0"_s.arg(keptFold(row), QString(word).replace(u'\'', u"''"_s));
    };
    QStringList each;
    for (const QString& word : words)
        each << u"("_s + contains(u"k"_s, word) +
                    u" OR k.row_id IN (SELECT f.org_id FROM name_folds f WHERE f.kind = 1 AND "_s +
                    contains(u"f"_s, word) + u"))"_s;
    return u"id IN (SELECT k.row_id FROM name_folds k WHERE k.kind = 0 AND "_s + each.join(u" AND "_s) + u')';
}

// A server: one pass over every kept name holding one of the words, grouped
// by organisation, each word in one of its names (the server reads the
// table in parallel and groups in memory; a look-up of each organisation's
// kept name, or a join its planner takes for most of the register, costs
// more).
QString serverKeptCondition(const QStringList& words)
{
    QStringList inAny, inEach;
    for (const QString& word : words) {
        inAny << foldedContains(keptFold(u"k"_s), word);
        inEach << u"bool_or("_s + foldedContains(keptFold(u"k"_s), word) + u')';
    }
    QString condition = u"id IN (SELECT k.org_id FROM name_folds k WHERE "_s + inAny.join(u" OR "_s);
    if (words.size() > 1)
        condition += u" GROUP BY k.org_id HAVING "_s + inEach.join(u" AND "_s);
    return condition + u')';
}

} // namespace

QString keptNameSearchCondition(const QString& text, bool server)
{
    const QStringList words = searchWords(text);
    if (words.isEmpty())
        return nameSearchCondition(text);
    return server ? serverKeptCondition(words) : fileKeptCondition(words);
}

// ---- The same rule as functions of a database server -----------------------

namespace {

QString sqlLiteral(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', u"''"_s) + u'\'';
}

// foldName over what lower() gives: translate() lists for ё and the Latin
// look-alikes (to their letters) and the ignored marks (left out), and the
// characters that part words (quotes, dashes, spaces) as one bracket
// expression, a run of which becomes one space.
struct FoldLists {
    QString from;
    QString to;
    QString breaks;
};

FoldLists foldLists()
{
    QString letters, lettersTo, breaks, marks;
    for (char32_t u = 1; u <= 0xFFFF; ++u) {
        if (QChar::isSurrogate(u))
            continue;
        const auto c = char16_t(u);
        if (isIgnoredMark(c)) {
            marks += QChar(c);
        } else if (c == u'-') {
            continue; // last in the bracket expression, where it stands for itself
        } else if (isQuote(c) || isDash(c) || QChar::isSpace(u)) {
            breaks += QChar(c);
        } else if (c == u'ё') {
            letters += QChar(c);
            lettersTo += u'е';
        } else if (const char16_t cyrillic = cyrillicLookAlike(c)) {
            letters += QChar(c);
            lettersTo += QChar(cyrillic);
        }
    }
    return {letters + marks, lettersTo, u'[' + breaks + u"-]+"_s};
}

} // namespace

QStringList serverNameFunctions()
{
    // Lower case as the program's (Unicode's, whatever the server's locale),
    // but for the final sigma, which the program does not tell apart.
    const FoldLists lists = foldLists();
    const QString fold =
        u"CREATE FUNCTION %1(value text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE\n"
        u"RETURN btrim(regexp_replace(translate(lower(translate(coalesce(value, ''), 'Σ', 'σ') "
        u"COLLATE \"und-x-icu\"), %2, %3), %4, ' ', 'g'), ' ')"_s.arg(
            NameFoldFunction, sqlLiteral(lists.from), sqlLiteral(lists.to), sqlLiteral(lists.breaks));
    QStringList spelled, keys, sizes, firsts;
    for (const Spelling& s : spellings()) {
        spelled << sqlLiteral(s.words.join(u' '));
        keys << sqlLiteral(s.key);
        sizes << QString::number(s.words.size());
        if (!firsts.contains(sqlLiteral(s.words.first())))
            firsts << sqlLiteral(s.words.first());
    }
    const QString key =
        uR"sql(CREATE FUNCTION %1(value text) RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $key$
DECLARE
    words text[] := array_remove(regexp_split_to_array(%2(value) COLLATE "und-x-icu", '[^[:alnum:]]+'), '');
    spellings text[] := ARRAY[%3];
    keys text[] := ARRAY[%4];
    sizes int[] := ARRAY[%5];
    firsts text[] := ARRAY[%6];
    n int := coalesce(array_length(words, 1), 0);
    i int := 1;
    found int;
    forms text[] := '{}';
    rest text := '';
BEGIN
    IF n = 0 THEN
        RETURN '';
    END IF;
    WHILE i <= n LOOP
        found := 0;
        IF words[i] = ANY (firsts) THEN
            FOR k IN 1 .. array_length(spellings, 1) LOOP
                IF i + sizes[k] - 1 <= n AND array_to_string(words[i:i + sizes[k] - 1], ' ') = spellings[k] THEN
                    found := k;
                    EXIT;
                END IF;
            END LOOP;
        END IF;
        IF found > 0 THEN
            forms := forms || keys[found];
            i := i + sizes[found];
        ELSE
            rest := rest || words[i];
            i := i + 1;
        END IF;
    END LOOP;
    RETURN array_to_string(ARRAY(SELECT f FROM unnest(forms) AS f ORDER BY f COLLATE "C"), ' ') || '|' || rest;
END
$key$)sql"_s.arg(NameKeyFunction, NameFoldFunction, spelled.join(u", "_s), keys.join(u", "_s),
                 sizes.join(u", "_s), firsts.join(u", "_s));
    // The duplicate look-up compares keys of every current and former name:
    // the server keeps them in indexes instead of working them out each time.
    return {fold, key,
            u"CREATE INDEX organisations_name_key ON organisations (%1(shortname))"_s.arg(NameKeyFunction),
            u"CREATE INDEX names_name_key ON names (%1(fullname))"_s.arg(NameKeyFunction)};
}

bool hasNameFunctions(rt::Connection& db)
{
    if (db.kind() != rt::Connection::Kind::Server)
        return true;
    rt::Statement st(db, u"SELECT count(DISTINCT proname) FROM pg_proc WHERE proname IN (?1, ?2)"_s);
    st.bind(1, NameFoldFunction).bind(2, NameKeyFunction);
    st.step();
    return st.int64(0) == 2;
}

void addNameFunctions(rt::Connection& db)
{
    if (db.kind() != rt::Connection::Kind::Server)
        return;
    for (QString sql : serverNameFunctions()) {
        if (sql.startsWith(u"CREATE FUNCTION"_s))
            sql.replace(0, 15, u"CREATE OR REPLACE FUNCTION"_s);
        else if (sql.startsWith(u"CREATE INDEX"_s))
            sql.replace(0, 12, u"CREATE INDEX IF NOT EXISTS"_s);
        db.exec(sql);
    }
}

} // namespace data
