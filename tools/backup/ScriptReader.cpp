#include "ScriptReader.h"
#include "ScriptRestore.h"

#include "runtime/core/Error.h"
#include "runtime/text/Cp1251.h"

#include <algorithm>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace admin {

namespace {

constexpr qint64 kBlock = 1 << 20;

const QString Incomplete = u"файл неполон, восстанавливать его нельзя"_s;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The characters that may start a quote, a comment or end a statement.
bool special(char c)
{
    return c == '\'' || c == '"' || c == '`' || c == '[' || c == '-' || c == '/' || c == ';';
}

} // namespace

ScriptReader::ScriptReader(const QString& path, Complete complete)
    : path_(path), file_(path), complete_(std::move(complete))
{
    if (!file_.exists())
        throw rt::IoError(u"Файл %1 не найден"_s.arg(path));
    if (!file_.open(QIODevice::ReadOnly))
        throw rt::IoError(u"Не удается прочитать файл %1: %2"_s.arg(path, file_.errorString()));
    size_ = file_.size();
}

// Reads the next block after the text at hand (what is read before pos_ goes).
bool ScriptReader::fill()
{
    if (atEnd_)
        return false;
    const QByteArray raw = file_.read(kBlock);
    if (file_.error() != QFileDevice::NoError)
        throw rt::IoError(u"Не удается прочитать файл %1: %2"_s.arg(path_, file_.errorString()));
    if (raw.isEmpty()) {
        atEnd_ = true;
        return false;
    }
    if (const qsizetype nul = raw.indexOf('\0'); nul >= 0) {
        const int line = line_ + int(std::count(buf_.cbegin() + pos_, buf_.cend(), '\n')) +
                         int(std::count(raw.cbegin(), raw.cbegin() + nul, '\n'));
        throw ScriptProblem{line, u"в файле нулевой байт"_s};
    }
    read_ += raw.size();
    lastChar_ = raw.back();
    buf_.remove(0, pos_);
    pos_ = 0;
    buf_ += rt::cp1251::decodeToUtf8(raw);
    return true;
}

char ScriptReader::readOn(qsizetype offset)
{
    while (pos_ + offset >= buf_.size()) {
        if (!fill())
            return '\0';
    }
    return buf_[pos_ + offset];
}

void ScriptReader::consume(qsizetype count)
{
    line_ += int(std::count(buf_.cbegin() + pos_, buf_.cbegin() + pos_ + count, '\n'));
    pos_ += count;
}

int ScriptReader::lastLine() const
{
    // The file has been read to its end: line_ is past its last line end.
    return lastChar_ == '\n' ? line_ - 1 : line_;
}

void ScriptReader::incomplete(const QString& why)
{
    while (fill())
        consume(buf_.size() - pos_);
    consume(buf_.size() - pos_);
    throw ScriptProblem{lastLine(), why + Incomplete};
}

bool ScriptReader::skipToStatement()
{
    for (;;) {
        const char c = at(0);
        if (c == '\0')
            return false;
        if (isBlank(c)) {
            lineEnd_ = lineEnd_ || c == '\n';
            consume(1);
        } else if (c == '-' && at(1) == '-') {
            trailing_ = true;
            qsizetype i = 2;
            while (at(i) != '\0' && at(i) != '\n')
                ++i;
            consume(i);
        } else if (c == '/' && at(1) == '*') {
            trailing_ = true;
            qsizetype i = 2;
            while (at(i) != '\0' && !(at(i) == '*' && at(i + 1) == '/'))
                ++i;
            consume(at(i) == '\0' ? i : i + 2);
        } else {
            return true;
        }
    }
}

bool ScriptReader::next(Statement& out)
{
    if (cut_ >= 0) {
        buf_.data()[cut_] = cutChar_;
        cut_ = -1;
    }
    if (!skipToStatement()) {
        if (!any_ && !trailing_)
            throw ScriptProblem{0, u"файл пуст"_s};
        if (trailing_ || !any_)
            incomplete(u"файл обрывается посреди команды: "_s);
        if (!lineEnd_)
            incomplete(u"у последней строки нет конца строки: "_s);
        return false;
    }
    // Up to the ";" outside quotes and comments that ends the statement.
    enum State { Plain, Quoted, LineComment, BlockComment } state = Plain;
    char close = 0;
    for (qsizetype i = 0;; ++i) {
        // Within the block at hand, runs of ordinary characters are passed over at once.
        const char* data = buf_.constData() + pos_;
        const qsizetype n = buf_.size() - pos_;
        if (state == Plain) {
            while (i < n && !special(data[i]))
                ++i;
        } else if (state == Quoted && i < n) {
            const void* found = std::memchr(data + i, close, size_t(n - i));
            i = found ? static_cast<const char*>(found) - data : n;
        }
        const char c = at(i);
        if (c == '\0')
            incomplete(u"файл обрывается посреди команды: "_s);
        switch (state) {
        case Plain:
            if (c == '\'' || c == '"' || c == '`' || c == '[') {
                state = Quoted;
                close = c == '[' ? ']' : c;
            } else if (c == '-' && at(i + 1) == '-') {
                state = LineComment;
            } else if (c == '/' && at(i + 1) == '*') {
                state = BlockComment;
                ++i;
            } else if (c == ';' && (!complete_ || complete_(QByteArrayView(buf_).sliced(pos_, i + 1)))) {
                // The statement ends here: a zero byte after it (the character
                // it takes the place of comes back at the next call) lets the
                // engine read it in place.
                at(i + 1);
                if (pos_ + i + 1 == buf_.size())
                    buf_.append('\0');
                cut_ = pos_ + i + 1;
                cutChar_ = buf_[cut_];
                char* data = buf_.data();
                data[cut_] = '\0';
                out.begin = data + pos_;
                out.end = data + cut_;
                out.line = line_;
                consume(i + 1);
                out.done = read_ - (buf_.size() - pos_);
                any_ = true;
                trailing_ = false;
                lineEnd_ = false;
                return true;
            }
            break;
        case Quoted:
            if (c == close)
                state = Plain;
            break;
        case LineComment:
            if (c == '\n')
                state = Plain;
            break;
        case BlockComment:
            if (c == '*' && at(i + 1) == '/') {
                state = Plain;
                ++i;
            }
            break;
        }
    }
}

} // namespace admin
