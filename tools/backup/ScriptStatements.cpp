#include "ScriptStatements.h"

#include <QByteArrayView>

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
        for (++p; p < end_; ++p) {
            if (*p == close) {
                if (close != ']' && p + 1 < end_ && p[1] == close) {
                    ++p;
                    continue;
                }
                return p + 1;
            }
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

// One text piece of the dump's lossless text form: char(N, ...).
bool charCall(Tokens& tokens)
{
    if (!tokens.current().isWord("CHAR"))
        return false;
    tokens.advance();
    if (!tokens.current().is('('))
        return false;
    do {
        tokens.advance();
        const Token& n = tokens.current();
        if (n.kind != Token::Number)
            return false;
        for (const char* p = n.start; p < n.end; ++p)
            if (!isDigit(*p))
                return false;
        tokens.advance();
    } while (tokens.current().is(','));
    if (!tokens.current().is(')'))
        return false;
    tokens.advance();
    return true;
}

// One value; leaves the tokens after it, or on the token that is not allowed.
bool literalValue(Tokens& tokens)
{
    const Token& t = tokens.current();
    if (t.is('-') || t.is('+')) {
        tokens.advance();
        if (tokens.current().kind != Token::Number)
            return false;
        tokens.advance();
        return true;
    }
    if (t.kind == Token::Number || t.kind == Token::Blob || t.isWord("NULL")) {
        tokens.advance();
        return true;
    }
    if (t.isWord("CAST")) {
        tokens.advance();
        if (!tokens.current().is('('))
            return false;
        tokens.advance();
        if (tokens.current().kind != Token::Blob)
            return false;
        tokens.advance();
        if (!tokens.current().isWord("AS"))
            return false;
        tokens.advance();
        if (!tokens.current().isWord("TEXT"))
            return false;
        tokens.advance();
        if (!tokens.current().is(')'))
            return false;
        tokens.advance();
        return true;
    }
    // Text: quoted runs and char(...) pieces joined by ||.
    for (;;) {
        if (tokens.current().kind == Token::String)
            tokens.advance();
        else if (!charCall(tokens))
            return false;
        if (tokens.current().kind != Token::Concat)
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
    do {
        if (!tokens.current().is('('))
            return fault();
        do {
            tokens.advance();
            if (!literalValue(tokens))
                return fault();
        } while (tokens.current().is(','));
        if (!tokens.current().is(')'))
            return fault();
        tokens.advance();
        if (!tokens.current().is(','))
            break;
        tokens.advance();
    } while (true);
    if (!atStatementEnd(tokens))
        return fault();
    return std::nullopt;
}

} // namespace admin
