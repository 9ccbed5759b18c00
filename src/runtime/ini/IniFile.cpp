#include "runtime/ini/IniFile.h"

#include "runtime/core/Error.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace rt {

namespace {

// The file's text, kept as raw lines (each with its own line ending) so that a
// write can reproduce every untouched line byte for byte.
struct IniText {
    enum class Encoding { Utf8, Cp1251, Latin1 };

    QList<QByteArray> lines; // raw bytes, line ending included
    Encoding encoding = Encoding::Utf8;
    QByteArray eol = "\r\n";

    static IniText parse(const QByteArray& bytes)
    {
        IniText text;
        qsizetype start = 0;
        while (start < bytes.size()) {
            qsizetype end = bytes.indexOf('\n', start);
            end = end < 0 ? bytes.size() : end + 1;
            text.lines.append(bytes.mid(start, end - start));
            start = end;
        }
        for (const QByteArray& line : std::as_const(text.lines)) {
            if (line.endsWith('\n')) {
                text.eol = line.endsWith("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
                break;
            }
        }
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString whole = utf8(bytes);
        Q_UNUSED(whole);
        if (utf8.hasError()) {
            QStringDecoder cp1251("windows-1251");
            text.encoding = cp1251.isValid() ? Encoding::Cp1251 : Encoding::Latin1;
        }
        return text;
    }

    QString decode(const QByteArray& raw, bool first) const
    {
        QByteArray content = raw;
        if (content.endsWith('\n'))
            content.chop(1);
        if (content.endsWith('\r'))
            content.chop(1);
        if (first && content.startsWith("\xEF\xBB\xBF"))
            content.remove(0, 3);
        switch (encoding) {
        case Encoding::Utf8:
            return QString::fromUtf8(content);
        case Encoding::Cp1251: {
            QStringDecoder decoder("windows-1251");
            return decoder.decode(content);
        }
        case Encoding::Latin1:
            break;
        }
        return QString::fromLatin1(content);
    }

    // Encodes a new line (without its ending) in the file's own encoding.
    QByteArray encode(const QString& line) const
    {
        switch (encoding) {
        case Encoding::Utf8:
            return line.toUtf8();
        case Encoding::Cp1251: {
            QStringEncoder encoder("windows-1251");
            QByteArray bytes = encoder.encode(line);
            if (encoder.hasError())
                throw Error(u"Текст не может быть записан в кодировке файла настроек: "_s + line);
            return bytes;
        }
        case Encoding::Latin1:
            break;
        }
        for (const QChar c : line) {
            if (c.unicode() > 0xFF)
                throw Error(u"Текст не может быть записан в кодировке файла настроек: "_s + line);
        }
        return line.toLatin1();
    }
};

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QString name; // section or key name, blanks removed
    QString value;
};

ParsedLine parseLine(const QString& content)
{
    ParsedLine parsed;
    const QString line = content.trimmed();
    if (line.isEmpty() || line.startsWith(u';'))
        return parsed;
    if (line.startsWith(u'[')) {
        const qsizetype close = line.indexOf(u']');
        parsed.kind = LineKind::Section;
        parsed.name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
        return parsed;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return parsed;
    parsed.kind = LineKind::Key;
    parsed.name = line.left(eq).trimmed();
    parsed.value = line.mid(eq + 1).trimmed();
    return parsed;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a key lives in the file: the line index of its section header and of
// the key itself (-1 when absent), and the line after which a new key of the
// section goes (its last non-blank line).
struct Location {
    qsizetype section = -1;
    qsizetype key = -1;
    qsizetype lastOfSection = -1;
    QString value;
};

Location locate(const IniText& text, const QString& section, const QString& key)
{
    Location loc;
    bool inSection = false;
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        const QString content = text.decode(text.lines.at(i), i == 0);
        const ParsedLine parsed = parseLine(content);
        if (parsed.kind == LineKind::Section) {
            if (inSection)
                break; // the first matching section is the one that counts
            inSection = sameName(parsed.name, section);
            if (inSection) {
                loc.section = i;
                loc.lastOfSection = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!content.trimmed().isEmpty())
            loc.lastOfSection = i;
        if (parsed.kind == LineKind::Key && loc.key < 0 && sameName(parsed.name, key)) {
            loc.key = i;
            loc.value = parsed.value;
        }
    }
    return loc;
}

// Reads the whole file; false when it does not exist. Throws when it exists
// but cannot be read (a write must then not replace it with a truncated copy).
bool readBytes(const QString& path, QByteArray& bytes, bool throwOnError)
{
    QFile file(path);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        if (throwOnError)
            throw IoError(u"Unable to write to %1"_s.arg(path));
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (throwOnError)
            throw IoError(u"Unable to write to %1"_s.arg(path));
        return false;
    }
    return true;
}

QString unquote(const QString& value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// Closes and removes the temporary file unless released.
class TempFile {
public:
    TempFile(QByteArray path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~TempFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.isEmpty())
            ::unlink(path_.constData());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_; }
    const QByteArray& path() const { return path_; }
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void release() { path_.clear(); }

private:
    QByteArray path_;
    int fd_;
};

void replaceFile(const QString& path, const QByteArray& bytes, const IniFile::WriteFunction& write)
{
    const auto fail = [&path]() { return IoError(u"Unable to write to %1"_s.arg(path)); };

    // Write through a symbolic link to the file it names, so the link stays.
    QFileInfo info(path);
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
    const QByteArray targetName = QFile::encodeName(target);
    QFileInfo targetInfo(target);
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());

    QByteArray pattern = folder + '/' + '.' + QFile::encodeName(targetInfo.fileName()) + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw fail();
    TempFile temp(pattern, fd);

    // Keep the old file's permissions; a new file gets the usual 0666 & ~umask.
    struct stat old {};
    mode_t mode;
    if (::stat(targetName.constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(temp.fd(), mode) != 0)
        throw fail();

    const char* data = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = write(temp.fd(), data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || std::size_t(n) > left)
            throw fail();
        data += n;
        left -= std::size_t(n);
    }
    if (::fsync(temp.fd()) != 0)
        throw fail();
    if (!temp.close())
        throw fail();
    if (::rename(temp.path().constData(), targetName.constData()) != 0)
        throw fail();
    temp.release();

    // Make the rename itself durable. A folder that cannot be synced at all
    // (EINVAL: the file system does not support it) is accepted.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        throw fail();
    const bool synced = ::fsync(dirFd) == 0 || errno == EINVAL;
    ::close(dirFd);
    if (!synced)
        throw fail();
}

bool hasLineBreak(const QString& s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

void IniFile::setWriteFunction(WriteFunction write)
{
    write_ = std::move(write);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return defaultValue;
    QByteArray bytes;
    if (!readBytes(path_, bytes, false))
        return defaultValue;
    const IniText text = IniText::parse(bytes);
    const Location loc = locate(text, section.trimmed(), key.trimmed());
    if (loc.key < 0)
        return defaultValue;
    return unquote(loc.value);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString value = readString(section, key, QString()).trimmed();
    if (value.isEmpty())
        return defaultValue;
    // Decimal only, with an optional sign; "5abc", "0x10" or "1.5" are not integers.
    qsizetype i = 0;
    if (value.at(0) == u'+' || value.at(0) == u'-')
        ++i;
    if (i == value.size())
        return defaultValue;
    for (qsizetype j = i; j < value.size(); ++j) {
        if (value.at(j) < u'0' || value.at(j) > u'9')
            return defaultValue;
    }
    bool ok = false;
    const int result = value.toInt(&ok, 10);
    return ok ? result : defaultValue;
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    if (sectionName.isEmpty() || keyName.isEmpty() || hasLineBreak(sectionName) || hasLineBreak(keyName) ||
        sectionName.contains(u']') || keyName.contains(u'=') || keyName.startsWith(u'[') ||
        keyName.startsWith(u';') || hasLineBreak(value))
        throw Error(u"Invalid settings entry [%1] %2"_s.arg(section, key));

    QByteArray bytes;
    readBytes(path_, bytes, true);
    IniText text = IniText::parse(bytes);
    const Location loc = locate(text, sectionName, keyName);
    const QByteArray entry = text.encode(keyName + u'=' + value);

    // A line that ends the file without a line ending gets one before a new
    // line follows it.
    const auto terminate = [&text](qsizetype i) {
        QByteArray& line = text.lines[i];
        if (!line.endsWith('\n'))
            line += text.eol;
    };

    if (loc.key >= 0) {
        QByteArray& line = text.lines[loc.key];
        QByteArray ending;
        if (line.endsWith("\r\n"))
            ending = "\r\n";
        else if (line.endsWith('\n'))
            ending = "\n";
        line = entry + ending;
    } else if (loc.section >= 0) {
        terminate(loc.lastOfSection);
        text.lines.insert(loc.lastOfSection + 1, entry + text.eol);
    } else {
        if (!text.lines.isEmpty())
            terminate(text.lines.size() - 1);
        text.lines.append(text.encode(u'[' + sectionName + u']') + text.eol);
        text.lines.append(entry + text.eol);
    }

    QByteArray out;
    for (const QByteArray& line : std::as_const(text.lines))
        out += line;
    if (out == bytes && QFile::exists(path_))
        return;
    replaceFile(path_, out, write_ ? write_ : WriteFunction([](int fd, const void* data, std::size_t size) {
                    return ::write(fd, data, size);
                }));
}

} // namespace rt
