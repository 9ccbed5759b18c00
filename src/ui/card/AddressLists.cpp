#include "ui/card/AddressLists.h"

#include "runtime/text/Cp1251.h"

#include <QFile>

namespace addresslists {

namespace {

// Collects entries from bytes that may arrive in pieces.
class Splitter {
public:
    explicit Splitter(QStringList& out) : out_(out) {}

    // Takes the next piece; false once the text has ended (a NUL, or the
    // entry limit reached).
    bool feed(QByteArrayView bytes)
    {
        for (const char c : bytes) {
            if (ended_)
                return false;
            if (c == '\0') {
                finish();
                return false;
            }
            if (c == '\n' && afterCr_) {
                afterCr_ = false; // the LF of a CR LF pair
                continue;
            }
            afterCr_ = c == '\r';
            if (c == '\r' || c == '\n') {
                endLine();
                continue;
            }
            pending_ = true;
            if (line_.size() < MaxEntryLength)
                line_.append(c);
        }
        return !ended_;
    }

    // The text after the last line break is the last entry.
    void finish()
    {
        if (!ended_ && pending_)
            endLine();
        ended_ = true;
    }

private:
    void endLine()
    {
        out_.append(rt::cp1251::decode(line_));
        line_.clear();
        pending_ = false;
        if (out_.size() >= MaxEntries)
            ended_ = true;
    }

    QStringList& out_;
    QByteArray line_;
    bool pending_ = false; // characters after the last line break
    bool afterCr_ = false;
    bool ended_ = false;
};

} // namespace

QStringList parse(QByteArrayView bytes)
{
    QStringList entries;
    Splitter splitter(entries);
    if (splitter.feed(bytes.first(std::min<qsizetype>(bytes.size(), MaxFileBytes))))
        splitter.finish();
    return entries;
}

bool read(const QString& path, QStringList& entries)
{
    entries.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Splitter splitter(entries);
    qint64 left = MaxFileBytes;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    while (left > 0) {
        const qint64 n = file.read(buffer.data(), std::min<qint64>(buffer.size(), left));
        if (n < 0) {
            // A file that cannot be read to its end counts as one that cannot be opened.
            entries.clear();
            return false;
        }
        if (n == 0)
            break;
        left -= n;
        if (!splitter.feed(QByteArrayView(buffer.constData(), n)))
            return true;
    }
    splitter.finish();
    return true;
}

} // namespace addresslists
