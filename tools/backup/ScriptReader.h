#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <functional>

namespace admin {

// Reads a backup script from its file one statement at a time, Windows-1251
// converted to UTF-8 on the way: it holds one block of the file and the
// statement at hand, never the whole script, so a restore takes the same
// memory at any size. Throws ScriptProblem for a zero byte in the file and
// rt::IoError when the file cannot be read.
class ScriptReader {
public:
    // Whether text that ends with ";" (outside quotes and comments) is a
    // whole statement; a statement may hold more ";" (a trigger's body).
    // Without one, the first such ";" ends it.
    using Complete = std::function<bool(QByteArrayView text)>;

    // Valid until the next call of next().
    struct Statement {
        const char* begin = nullptr; // the first token, UTF-8
        const char* end = nullptr;   // past the ";"; a zero byte is there
        int line = 0;                // the line it starts on
        qint64 done = 0;             // bytes of the file read up to its end
    };

    ScriptReader(const QString& path, Complete complete);

    // The next statement; false once only blanks and comments are left.
    // Throws ScriptProblem when the file ends inside a statement, when
    // anything but blanks follows the last statement, or when the last line
    // has no line end: the script is then incomplete.
    bool next(Statement& out);

    qint64 size() const { return size_; }

private:
    bool fill();
    // The character offset bytes past pos_, reading on as needed; 0 at the end.
    char at(qsizetype offset)
    {
        const qsizetype k = pos_ + offset;
        if (k < buf_.size()) [[likely]]
            return buf_.constData()[k];
        return readOn(offset);
    }
    char readOn(qsizetype offset);
    void consume(qsizetype count);
    // Skips blanks and comments at pos_; false at the end of the file.
    bool skipToStatement();
    int lastLine() const;
    [[noreturn]] void incomplete(const QString& why);

    QString path_;
    QFile file_;
    Complete complete_;
    qint64 size_ = 0;
    qint64 read_ = 0; // bytes of the file read so far
    bool atEnd_ = false;
    char lastChar_ = 0; // the last byte read
    QByteArray buf_;    // the UTF-8 text of the block at hand, from pos_ on unread
    qsizetype pos_ = 0;
    int line_ = 1;          // the line of pos_
    bool any_ = false;      // a statement has been read
    bool trailing_ = false; // comments since the last statement
    bool lineEnd_ = false;  // a line end since the last statement
    // The character the zero byte after the statement given out replaced.
    qsizetype cut_ = -1;
    char cutChar_ = 0;
};

} // namespace admin
