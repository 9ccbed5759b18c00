#pragma once

// Internal: the zip container of a workbook. Reading is hardened against
// hostile files (caps on entries, sizes and inflate ratio, checked names);
// writing streams parts through deflate into memory and stores the result
// with checked writes.

#include "runtime/core/Error.h"
#include "runtime/xlsx/Workbook.h"

#include <QByteArray>

#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct zip;
struct zip_source;

namespace rt::xlsx::detail {

class PackageReader {
public:
    // What the errors call an entry: a part of a workbook's package, or a
    // file of a plain zip archive.
    enum class Entries { Parts, Files };
    // what names the file in errors: "Файл книги" unless told otherwise.
    PackageReader(const QString& path, const LoadLimits& limits, const QString& what = {},
                  Entries entries = Entries::Parts);
    ~PackageReader();
    PackageReader(const PackageReader&) = delete;
    PackageReader& operator=(const PackageReader&) = delete;

    // The stored name of a part, matched exactly or else ignoring ASCII case.
    std::optional<std::string> find(const std::string& name) const;
    // Reads a whole part into memory, checking the running caps as it inflates.
    std::string read(const std::string& name);

    // A part read a piece at a time as it inflates, under the same caps.
    class Part {
    public:
        Part(PackageReader& reader, std::string name);
        ~Part();
        Part(const Part&) = delete;
        Part& operator=(const Part&) = delete;
        // Appends the next piece (up to 64 kB) to out; false at the end,
        // once the size read is the size declared.
        bool readMore(std::string& out);
        unsigned long long declaredSize() const;

    private:
        struct Open;
        PackageReader& reader_;
        std::string name_;
        std::unique_ptr<Open> open_;
    };
    // The parts (folders left out) in the order the archive lists them.
    const std::vector<std::string>& names() const { return order_; }

private:
    void scanCentralDirectory();
    [[noreturn]] void fail(const QString& what) const;
    // "часть a.xml" or "файл a.xml"; past its cap: "... слишком велика/велик".
    QString entry(const std::string& name) const;
    QString tooBig(const std::string& name) const;

    LoadLimits limits_;
    Entries entries_;
    QString path_;
    std::string file_;
    zip* zip_ = nullptr;
    std::map<std::string, unsigned long long> index_;
    std::map<std::string, std::string> folded_;
    std::vector<std::string> order_;
    QString what_;
    unsigned long long totalRead_ = 0;
    size_t entryCount_ = 0;
};

// A part whose bytes are produced while the archive is written.
class PartStream {
public:
    virtual ~PartStream() = default;
    virtual void rewind() = 0;
    // Fills up to len bytes; returns how many, 0 at the end.
    virtual size_t read(char* buffer, size_t len) = 0;
};

class PackageWriter {
public:
    explicit PackageWriter(int deflateLevel);
    ~PackageWriter();
    PackageWriter(const PackageWriter&) = delete;
    PackageWriter& operator=(const PackageWriter&) = delete;

    void add(const std::string& name, std::string bytes);
    void addStream(const std::string& name, std::unique_ptr<PartStream> stream);
    // Writes the archive at path as it is made: into a temporary file in the
    // same folder, every write checked, flushed to disk, then renamed over
    // path. Once only.
    void save(const QString& path);

private:
    struct StreamEntry;
    struct Entry {
        std::string name;
        const std::string* blob; // or
        StreamEntry* stream;
    };
    [[noreturn]] void fail(const QString& what);

    int level_;
    std::deque<std::string> blobs_;
    std::vector<std::unique_ptr<StreamEntry>> streams_;
    std::vector<Entry> entries_;
};

// A file that replaces path once complete: written into a temporary file in
// the same folder (short writes continued, failures raising rt::IoError),
// flushed with fsync, renamed over path by commit(), the folder flushed after
// it. Dropped, temporary file and all, when destroyed before commit().
class AtomicFile {
public:
    explicit AtomicFile(const QString& path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const char* data, size_t size);
    void seek(long long offset);
    void commit();

private:
    IoError error(const QString& what) const;

    QString path_;
    QByteArray folder_, temp_;
    int fd_ = -1;
    bool committed_ = false;
};

// The write(2) AtomicFile uses (Workbook::setWriteFunction).
void setWriteFunction(Workbook::WriteFunction write);

} // namespace rt::xlsx::detail
