#include "runtime/help/HelpFile.h"

using namespace Qt::Literals::StringLiterals;

namespace rt::help {

namespace {

QString objectPath(QString path)
{
    path.replace(u'\\', u'/');
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    return path;
}

// A little-endian number of N bytes at a position the caller has checked is
// inside the array. Read byte by byte: GCC's bounds analysis under the
// sanitizers takes a QByteArray's data for its one-byte empty buffer and
// refuses a wider copy from it.
template <typename T> T littleEndian(const QByteArray& bytes, qsizetype at)
{
    T value = 0;
    for (qsizetype i = qsizetype(sizeof(T)) - 1; i >= 0; --i)
        value = T(value << 8 | T(quint8(bytes[at + i])));
    return value;
}

bool isTopicName(const QByteArray& path)
{
    const QByteArray lower = path.toLower();
    return lower.endsWith(".htm") || lower.endsWith(".html");
}

} // namespace

bool HelpFile::open(const QString& path)
{
    title_.clear();
    defaultTopic_.clear();
    contentsFile_.clear();
    indexFile_.clear();
    language_ = 0;
    contents_.clear();
    index_.clear();
    contexts_.clear();
    if (!archive_.open(path))
        return false;
    readSystem();
    readContexts();
    if (!contentsFile_.isEmpty())
        contents_ =
            text::parseSitemap(text::decode(archive_.read(objectPath(contentsFile_).toUtf8()), language_));
    if (!indexFile_.isEmpty())
        index_ = text::parseSitemap(text::decode(archive_.read(objectPath(indexFile_).toUtf8()), language_));
    const auto resolveAll = [this](QList<HelpEntry>& entries, auto& self) -> void {
        for (HelpEntry& e : entries) {
            if (!e.topic.isEmpty()) {
                const QString resolved = resolve(e.topic);
                e.topic = resolved.isEmpty() ? QString() : resolved;
            }
            self(e.children, self);
        }
    };
    resolveAll(contents_, resolveAll);
    resolveAll(index_, resolveAll);
    return true;
}

// The #SYSTEM object: numbered records of the file's settings.
void HelpFile::readSystem()
{
    const QByteArray sys = archive_.read("/#SYSTEM", 64 * 1024);
    QList<std::pair<quint16, QByteArray>> records;
    for (qsizetype at = 4; at + 4 <= sys.size();) {
        const quint16 code = littleEndian<quint16>(sys, at);
        const quint16 len = littleEndian<quint16>(sys, at + 2);
        at += 4;
        if (len > sys.size() - at)
            break;
        records.append({code, sys.mid(at, len)});
        at += len;
    }
    for (const auto& [code, data] : records)
        if (code == 4 && data.size() >= 4)
            language_ = littleEndian<quint32>(data, 0);
    const auto text = [this](const QByteArray& data) {
        const qsizetype nul = data.indexOf('\0');
        return text::decode(nul < 0 ? data : data.left(nul), language_);
    };
    for (const auto& [code, data] : records) {
        switch (code) {
        case 0:
            contentsFile_ = text(data);
            break;
        case 1:
            indexFile_ = text(data);
            break;
        case 2:
            defaultTopic_ = text(data);
            break;
        case 3:
            title_ = text(data);
            break;
        default:
            break;
        }
    }
    if (!defaultTopic_.isEmpty())
        defaultTopic_ = resolve(defaultTopic_);
}

// The context-number map: #IVB pairs a number with an offset into #STRINGS,
// where the target's name stands.
void HelpFile::readContexts()
{
    const QByteArray ivb = archive_.read("/#IVB", 8 + 8LL * MaxContexts);
    const QByteArray strings = archive_.read("/#STRINGS");
    if (ivb.size() < 4)
        return;
    const qsizetype size = qMin<qsizetype>(littleEndian<quint32>(ivb, 0), ivb.size() - 4);
    for (qsizetype at = 4; at + 8 <= 4 + size; at += 8) {
        const quint32 number = littleEndian<quint32>(ivb, at);
        const quint32 offset = littleEndian<quint32>(ivb, at + 4);
        if (offset >= quint32(strings.size()))
            continue;
        const qsizetype end = strings.indexOf('\0', offset);
        const QByteArray name = strings.mid(offset, (end < 0 ? strings.size() : end) - offset);
        const QString topic = resolve(text::decode(name, language_));
        if (!topic.isEmpty())
            contexts_.insert(number, topic);
    }
}

QString HelpFile::resolve(const QString& target) const
{
    QString path = target.trimmed();
    QString anchor;
    if (const qsizetype hash = path.indexOf(u'#'); hash >= 0) {
        anchor = path.mid(hash);
        path.truncate(hash);
    }
    if (const qsizetype sep = path.indexOf(u"::"_s); sep >= 0)
        path = path.mid(sep + 2);
    path.replace(u'\\', u'/');
    if (path.isEmpty())
        return {};
    // The longest tail of the path that names an object of the file.
    qsizetype from = 0;
    while (from >= 0 && from < path.size()) {
        QString candidate = path.mid(from);
        if (!candidate.startsWith(u'/'))
            candidate.prepend(u'/');
        if (candidate.size() > 1 && archive_.contains(candidate.toUtf8()))
            return candidate + anchor;
        from = path.indexOf(u'/', from + 1);
    }
    return {};
}

QString HelpFile::startTopic() const
{
    if (!defaultTopic_.isEmpty())
        return defaultTopic_;
    const auto first = [](const QList<HelpEntry>& entries, auto& self) -> QString {
        for (const HelpEntry& e : entries) {
            if (!e.topic.isEmpty())
                return e.topic;
            if (QString t = self(e.children, self); !t.isEmpty())
                return t;
        }
        return {};
    };
    if (QString t = first(contents_, first); !t.isEmpty())
        return t;
    const QStringList all = topics();
    return all.isEmpty() ? QString() : all.first();
}

QStringList HelpFile::topics() const
{
    QStringList result;
    for (const QByteArray& f : archive_.files())
        if (isTopicName(f))
            result << QString::fromUtf8(f);
    return result;
}

QString HelpFile::topicHtml(const QString& topic) const
{
    QString path = topic;
    if (const qsizetype hash = path.indexOf(u'#'); hash >= 0)
        path.truncate(hash);
    if (!contains(path))
        return {};
    return text::decode(archive_.read(objectPath(path).toUtf8(), 4 * 1024 * 1024), language_);
}

QByteArray HelpFile::object(const QString& path) const
{
    return archive_.read(objectPath(path).toUtf8());
}

bool HelpFile::contains(const QString& path) const
{
    return archive_.contains(objectPath(path).toUtf8());
}

} // namespace rt::help
