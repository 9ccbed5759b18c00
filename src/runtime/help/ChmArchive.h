#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

struct chmFile;

namespace rt::help {

// A compiled HTML Help file read through CHMLib. The file's structure is
// checked first (header, directory chunks, their chains, the compression
// tables), so that a damaged or hostile file is refused before the library
// walks it: no loop in the directory, no offset outside the file, no table
// the decompressor would divide by zero or over-allocate on. What is read is
// capped as well.
class ChmArchive {
public:
    // Largest file opened, largest object read, most objects listed.
    static constexpr qint64 MaxFileSize = 64LL * 1024 * 1024;
    static constexpr qint64 MaxObjectSize = 16LL * 1024 * 1024;
    static constexpr int MaxObjects = 20000;

    ChmArchive();
    ~ChmArchive();
    ChmArchive(const ChmArchive&) = delete;
    ChmArchive& operator=(const ChmArchive&) = delete;

    // Opens the file; false with error() set when it cannot be read or is not
    // a sound help file.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return handle_ != nullptr; }
    const QString& error() const { return error_; }
    const QString& path() const { return path_; }

    // Whether an object of this path ("/topics/a.htm") is in the file.
    bool contains(const QByteArray& objectPath) const;
    // The object's bytes, at most maxSize of them; empty when it is missing.
    QByteArray read(const QByteArray& objectPath, qint64 maxSize = MaxObjectSize) const;
    // The paths of the ordinary files in the archive (not its internal ones).
    const QList<QByteArray>& files() const { return files_; }

private:
    chmFile* handle_ = nullptr;
    QString path_;
    QString error_;
    QList<QByteArray> files_;
};

// Checks the structure of a help file's bytes; empty when it is sound, else
// why it is not. (Exposed for the tests; open() calls it.)
QString checkChmStructure(const QByteArray& bytes);

} // namespace rt::help
