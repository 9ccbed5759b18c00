#include "Checksum.h"
#include "ScriptRestore.h"

#include "runtime/core/Error.h"
#include "runtime/dump/SqlDumpWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace admin {

namespace {

struct Entry {
    QByteArray digest; // lower-case hexadecimal
    QByteArray name;   // as the file system spells it
};

// One line of sha256sum's output: the digest, a blank, " " or "*" and the
// name; a leading "\" says the name has "\\", "\n" and "\r" escaped.
std::optional<Entry> parseLine(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    const bool escaped = line.startsWith('\\');
    if (escaped)
        line.remove(0, 1);
    if (line.size() < 67 || line[64] != ' ' || (line[65] != ' ' && line[65] != '*'))
        return std::nullopt;
    Entry e{line.left(64).toLower(), {}};
    for (const char c : std::as_const(e.digest)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    }
    const QByteArray name = line.mid(66);
    if (!escaped) {
        e.name = name;
        return e;
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] != '\\' || i + 1 == name.size()) {
            e.name += name[i];
            continue;
        }
        const char next = name[++i];
        e.name += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return e;
}

// The SHA-256 digest of a file in lower-case hexadecimal, read in blocks.
// OpenSSL's digest uses the processor's SHA instructions: several times as
// fast as QCryptographicHash's, which took a tenth of a restore's time.
QByteArray fileDigest(const QString& path)
{
    QFile data(path);
    if (!data.open(QIODevice::ReadOnly))
        throw rt::IoError(u"Не удается прочитать файл %1: %2"_s.arg(path, data.errorString()));
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        throw rt::IoError(u"Не удается вычислить контрольную сумму файла %1"_s.arg(path));
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = data.read(block.data(), block.size());
        if (n < 0 || data.error() != QFileDevice::NoError)
            throw rt::IoError(u"Не удается прочитать файл %1: %2"_s.arg(path, data.errorString()));
        if (n == 0)
            break;
        EVP_DigestUpdate(context.get(), block.constData(), size_t(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &size) != 1)
        throw rt::IoError(u"Не удается вычислить контрольную сумму файла %1"_s.arg(path));
    return QByteArray(reinterpret_cast<const char*>(digest), int(size)).toHex();
}

} // namespace

ChecksumCheck checkChecksum(const QString& script)
{
    const QString path = rt::SqlDumpWriter::checksumFileName(script);
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.exists())
        return {u"Файла контрольной суммы %1 нет: целостность резервной копии не проверена."_s.arg(shown)};
    if (!file.open(QIODevice::ReadOnly))
        throw ScriptProblem{
            0, u"не удается прочитать файл контрольной суммы %1: %2"_s.arg(shown, file.errorString())};
    const QByteArray text = file.read(64 * 1024);
    if (file.error() != QFileDevice::NoError)
        throw ScriptProblem{
            0, u"не удается прочитать файл контрольной суммы %1: %2"_s.arg(shown, file.errorString())};

    std::vector<Entry> entries;
    for (const QByteArray& line : text.split('\n')) {
        if (std::optional<Entry> e = parseLine(line))
            entries.push_back(*e);
    }
    // The entry that names the script; a file with one entry belongs to the
    // script whatever name it gives (the two may have been renamed together).
    const QByteArray ownName =
        QFile::encodeName(QFileInfo(rt::SqlDumpWriter::resolvedTarget(script)).fileName());
    const Entry* entry = entries.size() == 1 ? &entries.front() : nullptr;
    for (const Entry& e : entries) {
        if (e.name == ownName)
            entry = &e;
    }
    if (!entry)
        throw ScriptProblem{0, u"в файле %1 нет контрольной суммы этой резервной копии"_s.arg(shown)};
    // The script is read in blocks, never held whole.
    if (fileDigest(script) != entry->digest)
        throw ScriptProblem{0, u"контрольная сумма не совпадает с записанной в файле %1: резервная копия "
                               u"изменена или повреждена, восстанавливать её нельзя"_s.arg(shown)};
    return {u"Контрольная сумма совпадает с записанной в файле %1."_s.arg(shown)};
}

} // namespace admin
