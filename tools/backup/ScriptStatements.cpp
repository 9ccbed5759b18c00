#include "ScriptStatements.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <cmath>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace admin {

namespace {

// The tokens of SQL text, as far as the check needs to tell them apart.
struct Token {
    enum Kind {
        End,
        Word,   // a bare name or keyword
        Name,   // a quoted name: "..", [..], `..`
        String, // '..'
        Blob,   // X'..'
        Number,
        Concat, // ||
        Punct,  // any other character
    } kind = End;
    const char* start = nullptr;
    const char* end = nullptr;

    bool isWord(const char* upper) const
    {
        const qsizetype n = qsizetype(std::strlen(upper));
        return kind == Word && end - start == n &&
               QByteArrayView(start, n).compare(QByteArrayView(upper, n), Qt::CaseInsensitive) == 0;
    }
    bool is(char c) const { return kind == Punct && *start == c; }
};

bool isNameChar(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_' ||
           b == '$' || b >= 0x80;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

class Tokens {
public:
    Tokens(const char* begin, const char* end) : begin_(begin), p_(begin), end_(end) { advance(); }

    const Token& current() const { return token_; }
    qsizetype offset() const { return token_.start - begin_; }
    void advance() { token_ = read(); }

private:
    // Past the closing quote of a run that starts at p_ (the opening quote),
    // a doubled closing quote standing for itself.
    const char* quoted(const char* p, char close) const
    {
        for (++p; p < end_; p += 2) {
            p = static_cast<const char*>(std::memchr(p, close, size_t(end_ - p)));
            if (!p)
                return end_;
            if (close == ']' || p + 1 == end_ || p[1] != close)
                return p + 1;
        }
        return end_;
    }

    void skipSpaceAndComments()
    {
        while (p_ < end_) {
            const char c = *p_;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                ++p_;
            } else if (end_ - p_ >= 2 && c == '-' && p_[1] == '-') {
                while (p_ < end_ && *p_ != '\n')
                    ++p_;
            } else if (end_ - p_ >= 2 && c == '/' && p_[1] == '*') {
                p_ += 2;
                while (p_ < end_ && !(end_ - p_ >= 2 && p_[0] == '*' && p_[1] == '/'))
                    ++p_;
                p_ = p_ < end_ ? p_ + 2 : end_;
            } else {
                break;
            }
        }
    }

    Token read()
    {
        skipSpaceAndComments();
        Token t;
        t.start = p_;
        if (p_ >= end_) {
            t.end = end_;
            return t;
        }
        const char c = *p_;
        const char* q = p_ + 1;
        if (c == '\'') {
            t.kind = Token::String;
            q = quoted(p_, '\'');
        } else if ((c == 'x' || c == 'X') && q < end_ && *q == '\'') {
            t.kind = Token::Blob;
            q = quoted(q, '\'');
        } else if (c == '"' || c == '`' || c == '[') {
            t.kind = Token::Name;
            q = quoted(p_, c == '[' ? ']' : c);
        } else if (isDigit(c) || (c == '.' && q < end_ && isDigit(*q))) {
            t.kind = Token::Number;
            while (q < end_) {
                if (isNameChar(*q) || *q == '.') {
                    ++q;
                } else if ((*q == '+' || *q == '-') && (q[-1] == 'e' || q[-1] == 'E') &&
                           !(p_[0] == '0' && (p_[1] == 'x' || p_[1] == 'X'))) {
                    ++q;
                } else {
                    break;
                }
            }
        } else if (isNameChar(c)) {
            t.kind = Token::Word;
            while (q < end_ && isNameChar(*q))
                ++q;
        } else if (c == '|' && q < end_ && *q == '|') {
            t.kind = Token::Concat;
            ++q;
        } else {
            t.kind = Token::Punct;
        }
        p_ = q;
        t.end = q;
        return t;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    Token token_;
};

QString notALiteral(const Token& t)
{
    QString text = QString::fromUtf8(t.start, t.end - t.start);
    if (t.kind == Token::End)
        return u"в команде INSERT INTO нет списка значений VALUES"_s;
    if (text.size() > 40)
        text = text.left(40) + u"…"_s;
    return u"«%1» не является постоянным значением: в резервной копии значения записываются только "
           u"числами, строками, X'..' и NULL"_s.arg(text);
}

// The statement ends here: an optional ";" and nothing after it.
bool atStatementEnd(Tokens& tokens)
{
    if (tokens.current().is(';'))
        tokens.advance();
    return tokens.current().kind == Token::End;
}

// The text between the quotes of a String or Name token, doubled closing
// quotes taken as one.
void appendUnquoted(QByteArray& out, const Token& t)
{
    const char open = *t.start;
    const char close = open == '[' ? ']' : open;
    const char* p = t.start + 1;
    const char* const end = t.end - 1;
    while (p < end) {
        // Up to and with the next closing quote, whose double is one.
        const void* found = std::memchr(p, close, size_t(end - p));
        const char* q = found ? static_cast<const char*>(found) + 1 : end;
        out.append(p, q - p);
        if (found && close != ']' && q < end && *q == close)
            ++q;
        p = q;
    }
}

QByteArray unquoted(const Token& t)
{
    QByteArray out;
    appendUnquoted(out, t);
    return out;
}

// The bytes of an X'..' token; false when they are not pairs of hexadecimal digits.
bool blobBytes(const Token& t, QByteArray& out)
{
    const QByteArrayView hex(t.start + 2, t.end - t.start - 3);
    if (t.end - t.start < 3 || t.end[-1] != '\'' || hex.size() % 2 != 0)
        return false;
    for (const char c : hex) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    out = QByteArray::fromHex(hex.toByteArray());
    return true;
}

// A decimal number with its sign as the file engine reads it: an integer
// when it has neither point nor exponent and fits 64 bits, a real otherwise.
bool numberValue(QByteArrayView text, QVariant& out)
{
    qsizetype i = text.startsWith('-') || text.startsWith('+') ? 1 : 0;
    const qsizetype digitsFrom = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    bool integer = i > digitsFrom;
    bool digits = integer;
    if (i < text.size() && text[i] == '.') {
        integer = false;
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        integer = false;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const qsizetype exponentFrom = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        if (i == exponentFrom)
            return false;
    }
    if (i != text.size())
        return false;
    bool ok = false;
    if (integer) {
        const qlonglong n = text.toLongLong(&ok);
        if (ok) {
            out = n;
            return true;
        }
    }
    // Past the range of a real: infinity, as the file engine reads it.
    const double r = text.toDouble(&ok);
    out = ok ? r : text.startsWith('-') ? -HUGE_VAL : HUGE_VAL;
    return ok || std::abs(r) > 1;
}

// One value of the dump's forms, read into out; leaves the tokens after it,
// or on the token that is not allowed (and returns false). Without out the
// value is only checked for its form (the file engine has compiled it, so
// its numbers and X'..' are valid, and it keeps any text).
bool readValue(Tokens& tokens, QVariant* out, QString& why)
{
    const Token& t = tokens.current();
    if (t.is('-') || t.is('+')) {
        const bool minus = t.is('-');
        tokens.advance();
        const Token& n = tokens.current();
        if (n.kind != Token::Number)
            return false;
        if (out && !numberValue((minus ? "-"_ba : QByteArray()) + QByteArray(n.start, n.end - n.start), *out))
            return false;
        tokens.advance();
        return true;
    }
    if (t.kind == Token::Number) {
        if (out && !numberValue(QByteArrayView(t.start, t.end - t.start), *out))
            return false;
        tokens.advance();
        return true;
    }
    if (t.kind == Token::Blob) {
        QByteArray bytes;
        if (out && !blobBytes(t, bytes))
            return false;
        if (out)
            *out = bytes;
        tokens.advance();
        return true;
    }
    if (t.isWord("NULL")) {
        if (out)
            *out = QVariant();
        tokens.advance();
        return true;
    }
    QByteArray utf8;
    if (t.isWord("CAST")) {
        tokens.advance();
        if (!tokens.current().is('('))
            return false;
        tokens.advance();
        if (tokens.current().kind != Token::Blob || (out && !blobBytes(tokens.current(), utf8)))
            return false;
        for (const char* word : {"AS", "TEXT"}) {
            tokens.advance();
            if (!tokens.current().isWord(word))
                return false;
        }
        tokens.advance();
        if (!tokens.current().is(')'))
            return false;
        tokens.advance();
    } else {
        // Text: quoted runs and char(N, ...) pieces joined by ||.
        for (;;) {
            if (tokens.current().kind == Token::String) {
                if (out &&
                    (tokens.current().end[-1] != '\'' || tokens.current().end - tokens.current().start < 2))
                    return false;
                // Only checked, the text is not made (the file engine has it).
                if (out)
                    appendUnquoted(utf8, tokens.current());
                tokens.advance();
            } else if (tokens.current().isWord("CHAR")) {
                tokens.advance();
                if (!tokens.current().is('('))
                    return false;
                do {
                    tokens.advance();
                    const Token& n = tokens.current();
                    bool ok = n.kind == Token::Number;
                    for (const char* p = n.start; ok && p < n.end; ++p)
                        ok = isDigit(*p);
                    const qlonglong code = ok ? QByteArrayView(n.start, n.end - n.start).toLongLong(&ok) : 0;
                    if (!ok)
                        return false;
                    // What the file engine makes of a code past the last
                    // character (U+FFFD) and of a surrogate (its three bytes,
                    // which are not UTF-8).
                    if (out && code >= 0xD800 && code <= 0xDFFF) {
                        utf8 += char(0xE0 | (code >> 12));
                        utf8 += char(0x80 | ((code >> 6) & 0x3F));
                        utf8 += char(0x80 | (code & 0x3F));
                    } else if (out) {
                        const char32_t c = code > 0x10FFFF ? 0xFFFD : char32_t(code);
                        utf8 += QString::fromUcs4(&c, 1).toUtf8();
                    }
                    tokens.advance();
                } while (tokens.current().is(','));
                if (!tokens.current().is(')'))
                    return false;
                tokens.advance();
            } else {
                return false;
            }
            if (tokens.current().kind != Token::Concat)
                break;
            tokens.advance();
        }
    }
    if (!out)
        return true;
    // The server keeps text as UTF-8 without zero characters.
    if (utf8.contains('\0')) {
        why = u"в тексте нулевой символ: сервер такой текст не хранит"_s;
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(utf8);
    if (decoder.hasError()) {
        why = u"текст не в кодировке UTF-8: сервер такой текст не хранит"_s;
        return false;
    }
    *out = text;
    return true;
}

// The name a Word or Name token gives.
QString nameOf(const Token& t)
{
    if (t.kind == Token::Word)
        return QString::fromUtf8(t.start, t.end - t.start);
    return QString::fromUtf8(unquoted(t));
}

// The rows of VALUES: "(value, ...)" joined by ","; leaves the tokens
// after them, or on the token that is not allowed (and returns false).
// With rows, each row's values are read into it.
bool valueRows(Tokens& tokens, std::vector<std::vector<QVariant>>* rows, size_t width, QString& why)
{
    for (;;) {
        if (!tokens.current().is('('))
            return false;
        std::vector<QVariant>* row = rows ? &rows->emplace_back() : nullptr;
        if (row)
            row->reserve(width);
        do {
            tokens.advance();
            if (!readValue(tokens, row ? &row->emplace_back() : nullptr, why))
                return false;
        } while (tokens.current().is(','));
        if (!tokens.current().is(')'))
            return false;
        tokens.advance();
        if (!tokens.current().is(','))
            return true;
        tokens.advance();
    }
}

} // namespace

std::optional<StatementFault> checkDeleteStatement(const char* begin, const char* end)
{
    Tokens tokens(begin, end);
    const auto fault = [&tokens] {
        return StatementFault{tokens.offset(),
                              u"в резервной копии таблица очищается командой DELETE FROM без условий"_s};
    };
    for (const char* word : {"DELETE", "FROM"}) {
        if (!tokens.current().isWord(word))
            return fault();
        tokens.advance();
    }
    if (tokens.current().kind != Token::Word && tokens.current().kind != Token::Name)
        return fault();
    tokens.advance();
    if (!atStatementEnd(tokens))
        return fault();
    return std::nullopt;
}

std::optional<StatementFault> checkInsertStatement(const char* begin, const char* end)
{
    Tokens tokens(begin, end);
    const auto fault = [&tokens] { return StatementFault{tokens.offset(), notALiteral(tokens.current())}; };
    if (!tokens.current().isWord("INSERT") && !tokens.current().isWord("REPLACE"))
        return fault();
    // The table and its column list hold names only, up to VALUES; DEFAULT
    // VALUES would evaluate the columns' defaults.
    while (!tokens.current().isWord("VALUES")) {
        if (tokens.current().kind == Token::End || tokens.current().is(';') ||
            tokens.current().isWord("DEFAULT") || tokens.current().isWord("SELECT"))
            return fault();
        tokens.advance();
    }
    tokens.advance();
    QString why;
    if (!valueRows(tokens, nullptr, 0, why))
        return fault();
    if (!atStatementEnd(tokens))
        return fault();
    return std::nullopt;
}

} // namespace admin

namespace admin {

namespace {

std::optional<StatementFault> readWholeStatement(const char* begin, const char* end, ScriptValues& out);

// A quoted token that the end of the script cuts off.
bool cutOff(const Token& t, const char* end)
{
    if (t.end != end || (t.kind != Token::String && t.kind != Token::Blob && t.kind != Token::Name))
        return false;
    const char close = *t.start == '[' ? ']' : t.kind == Token::Name ? *t.start : '\'';
    return t.end - t.start < (t.kind == Token::Blob ? 3 : 2) || t.end[-1] != close;
}

} // namespace

std::optional<StatementFault> readStatement(const char* begin, const char* end, ScriptValues& out)
{
    const size_t width = out.width;
    out = ScriptValues{};
    out.width = width;
    std::optional<StatementFault> fault = readWholeStatement(begin, end, out);
    // A statement that the end of the script cuts off is incomplete, not wrong.
    if (fault) {
        Tokens tokens(begin + fault->at, end);
        if (cutOff(tokens.current(), end)) {
            out.complete = false;
            return std::nullopt;
        }
    }
    return fault;
}

namespace {

std::optional<StatementFault> readWholeStatement(const char* begin, const char* end, ScriptValues& out)
{
    Tokens tokens(begin, end);
    const Token& first = tokens.current();
    // The statement ends at its ";", found as far as the rules go.
    const auto finish = [&]() -> std::optional<StatementFault> {
        if (tokens.current().kind == Token::End)
            return std::nullopt;
        if (!tokens.current().is(';'))
            return StatementFault{tokens.offset(), notALiteral(tokens.current())};
        out.complete = true;
        out.length = tokens.current().end - begin;
        return std::nullopt;
    };
    if (first.isWord("DELETE")) {
        out.action = ScriptValues::Delete;
        const auto fault = [&tokens] {
            return StatementFault{tokens.offset(),
                                  u"в резервной копии таблица очищается командой DELETE FROM без условий"_s};
        };
        tokens.advance();
        if (!tokens.current().isWord("FROM"))
            return fault();
        tokens.advance();
        if (tokens.current().kind != Token::Word && tokens.current().kind != Token::Name)
            return fault();
        out.table = nameOf(tokens.current());
        tokens.advance();
        if (tokens.current().kind != Token::End && !tokens.current().is(';'))
            return fault();
        return finish();
    }
    if (first.isWord("INSERT")) {
        out.action = ScriptValues::Insert;
        QString why;
        const auto fault = [&tokens, &why] {
            if (!why.isEmpty())
                return StatementFault{tokens.offset(), why};
            return StatementFault{tokens.offset(), notALiteral(tokens.current())};
        };
        tokens.advance();
        if (!tokens.current().isWord("INTO"))
            return StatementFault{tokens.offset(), u"в резервной копии строка добавляется командой INSERT "
                                                   u"INTO имя VALUES (...)"_s};
        tokens.advance();
        if (tokens.current().kind != Token::Word && tokens.current().kind != Token::Name)
            return fault();
        out.table = nameOf(tokens.current());
        tokens.advance();
        if (!tokens.current().isWord("VALUES"))
            return StatementFault{tokens.offset(), u"в резервной копии строка добавляется командой INSERT "
                                                   u"INTO имя VALUES (...) без списка столбцов"_s};
        tokens.advance();
        if (!valueRows(tokens, &out.rows, out.width, why))
            return fault();
        out.width = out.rows.front().size();
        return finish();
    }
    for (const char* word : {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE"}) {
        if (first.isWord(word))
            out.action = ScriptValues::Transaction;
    }
    return std::nullopt;
}

} // namespace

} // namespace admin
