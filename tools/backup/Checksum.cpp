#include "Checksum.h"
#include "ScriptRestore.h"

#include "runtime/core/Error.h"
#include "runtime/dump/SqlDumpWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    QFile data(script);
    if (!data.open(QIODevice::ReadOnly))
        throw rt::IoError(u"Не удается прочитать файл %1: %2"_s.arg(script, data.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&data) || data.error() != QFileDevice::NoError)
        throw rt::IoError(u"Не удается прочитать файл %1: %2"_s.arg(script, data.errorString()));
    if (hash.result().toHex() != entry->digest)
        throw ScriptProblem{0, u"контрольная сумма не совпадает с записанной в файле %1: резервная копия "
                               u"изменена или повреждена, восстанавливать её нельзя"_s.arg(shown)};
    return {u"Контрольная сумма совпадает с записанной в файле %1."_s.arg(shown)};
}

} // namespace admin
