#include "runtime/xlsx/Package.h"

#include "runtime/core/Error.h"
#include "runtime/core/SystemErrors.h"
#include "runtime/xlsx/Xml.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace rt::xlsx::detail {

namespace {

unsigned read16(const std::string& s, size_t at)
{
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

unsigned long read32(const std::string& s, size_t at)
{
    return static_cast<unsigned long>(read16(s, at)) | (static_cast<unsigned long>(read16(s, at + 2)) << 16);
}

std::string foldAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    return s;
}

QString entryName(const std::string& raw)
{
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

} // namespace

PackageReader::PackageReader(const QString& path, const LoadLimits& limits, const QString& what,
                             Entries entries)
    : limits_(limits), entries_(entries), path_(path), what_(what.isEmpty() ? u"Файл книги"_s : what)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw IoError(u"Не удалось открыть файл книги %1: %2"_s.arg(path, f.errorString()));
    if (static_cast<unsigned long long>(f.size()) > limits_.maxFileBytes)
        fail(u"файл слишком велик"_s);
    const QByteArray bytes = f.readAll();
    if (bytes.size() != f.size())
        throw IoError(u"Не удалось прочитать файл книги %1: %2"_s.arg(path, f.errorString()));
    file_.assign(bytes.constData(), static_cast<size_t>(bytes.size()));

    scanCentralDirectory();

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(file_.data(), file_.size(), 0, &error);
    if (source)
        zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip_) {
        const QString message = QString::fromUtf8(zip_error_strerror(&error));
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        fail(message);
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(zip_, 0);
    if (count < 0 || static_cast<size_t>(count) != entryCount_)
        fail(u"оглавление архива не согласовано"_s);
    std::map<std::string, unsigned long long> byName;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!name)
            fail(u"нечитаемое имя элемента архива"_s);
        byName[name] = static_cast<unsigned long long>(i);
    }
    for (auto& [name, idx] : index_) {
        auto it = byName.find(name);
        if (it == byName.end())
            fail(u"оглавление архива не согласовано"_s);
        idx = it->second;
    }
}

void PackageReader::fail(const QString& what) const
{
    throw Error(u"%1 повреждён или недопустим (%2): %3"_s.arg(what_, path_, what));
}

QString PackageReader::entry(const std::string& name) const
{
    return (entries_ == Entries::Parts ? u"часть %1"_s : u"файл %1"_s).arg(entryName(name));
}

QString PackageReader::tooBig(const std::string& name) const
{
    return entry(name) + (entries_ == Entries::Parts ? u" слишком велика"_s : u" слишком велик"_s);
}

PackageReader::~PackageReader()
{
    if (zip_)
        zip_discard(zip_);
}

// Checks every entry name of the central directory before libzip sees the
// archive: libzip would hand out names cut at a NUL byte.
void PackageReader::scanCentralDirectory()
{
    const size_t size = file_.size();
    if (size < 22)
        fail(u"это не архив ZIP"_s);
    size_t eocd = std::string::npos;
    const size_t lowest = size > 22 + 65535 ? size - 22 - 65535 : 0;
    for (size_t at = size - 22 + 1; at-- > lowest;) {
        if (read32(file_, at) == 0x06054b50 && at + 22 + read16(file_, at + 20) == size) {
            eocd = at;
            break;
        }
    }
    if (eocd == std::string::npos)
        fail(u"это не архив ZIP"_s);
    unsigned long long entries = read16(file_, eocd + 10);
    unsigned long long cdSize = read32(file_, eocd + 12);
    unsigned long long cdOffset = read32(file_, eocd + 16);
    size_t cdEnd = eocd;
    if (entries == 0xFFFF || cdOffset == 0xFFFFFFFFul || cdSize == 0xFFFFFFFFul) {
        // More than 65 535 entries: the counts are in the ZIP64 end record,
        // found through its locator just before the end record.
        const auto read64 = [&](size_t at) {
            return static_cast<unsigned long long>(read32(file_, at)) |
                   (static_cast<unsigned long long>(read32(file_, at + 4)) << 32);
        };
        if (eocd < 20 || read32(file_, eocd - 20) != 0x07064b50)
            fail(u"это не архив ZIP"_s);
        const unsigned long long record = read64(eocd - 20 + 8);
        if (record > eocd - 20 || eocd - 20 - record < 56 || read32(file_, size_t(record)) != 0x06064b50)
            fail(u"повреждено оглавление архива"_s);
        entries = read64(size_t(record) + 32);
        cdSize = read64(size_t(record) + 40);
        cdOffset = read64(size_t(record) + 48);
        cdEnd = size_t(record);
    }
    if (entries > limits_.maxEntries)
        fail(u"слишком много элементов в архиве (%1)"_s.arg(entries));
    if (cdOffset > cdEnd || cdSize > cdEnd - cdOffset)
        fail(u"оглавление архива за пределами файла"_s);

    entryCount_ = size_t(entries);
    std::set<std::string> folded;
    size_t at = cdOffset;
    for (unsigned i = 0; i < entries; ++i) {
        if (at + 46 > cdEnd || read32(file_, at) != 0x02014b50)
            fail(u"повреждено оглавление архива"_s);
        const unsigned nameLen = read16(file_, at + 28);
        const unsigned extraLen = read16(file_, at + 30);
        const unsigned commentLen = read16(file_, at + 32);
        if (at + 46 + nameLen + extraLen + commentLen > cdEnd)
            fail(u"повреждено оглавление архива"_s);
        const std::string name = file_.substr(at + 46, nameLen);
        at += 46 + nameLen + extraLen + commentLen;

        const QString shown = entryName(name);
        if (name.empty() || name.find('\0') != std::string::npos || name.find('\\') != std::string::npos ||
            name.front() == '/' || (name.size() > 1 && name[1] == ':') || !isValidUtf8(name))
            fail(u"недопустимое имя элемента «%1»"_s.arg(shown));
        size_t from = 0;
        while (from <= name.size()) {
            size_t slash = name.find('/', from);
            if (slash == std::string::npos)
                slash = name.size();
            const std::string_view segment(name.data() + from, slash - from);
            if (segment == ".." || segment == ".")
                fail(u"недопустимое имя элемента «%1»"_s.arg(shown));
            from = slash + 1;
        }
        const std::string key = QString::fromStdString(name).toCaseFolded().toStdString();
        if (!folded.insert(key).second)
            fail(u"имена элементов совпадают без учёта регистра: «%1»"_s.arg(shown));
        if (name.back() == '/')
            continue; // a folder entry
        index_[name] = 0;
        folded_[foldAscii(name)] = name;
        order_.push_back(name);
    }
}

std::optional<std::string> PackageReader::find(const std::string& name) const
{
    if (index_.count(name))
        return name;
    auto it = folded_.find(foldAscii(name));
    if (it != folded_.end())
        return it->second;
    return std::nullopt;
}

struct PackageReader::Part::Open {
    zip_file_t* file = nullptr;
    unsigned long long declared = 0, compressed = 0, got = 0;
};

PackageReader::Part::Part(PackageReader& reader, std::string name)
    : reader_(reader), name_(std::move(name)), open_(std::make_unique<Open>())
{
    auto it = reader_.index_.find(name_);
    if (it == reader_.index_.end())
        reader_.fail((reader_.entries_ == Entries::Parts ? u"нет части %1"_s : u"нет файла %1"_s)
                         .arg(entryName(name_)));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(reader_.zip_, it->second, 0, &st) != 0)
        reader_.fail(QString::fromUtf8(zip_strerror(reader_.zip_)));
    if ((st.valid & ZIP_STAT_SIZE) && st.size > reader_.limits_.maxPartBytes)
        reader_.fail(reader_.tooBig(name_));
    open_->declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    open_->compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    open_->file = zip_fopen_index(reader_.zip_, it->second, 0);
    if (!open_->file)
        reader_.fail(reader_.entry(name_) + u": "_s + QString::fromUtf8(zip_strerror(reader_.zip_)));
}

PackageReader::Part::~Part()
{
    if (open_->file)
        zip_fclose(open_->file);
}

unsigned long long PackageReader::Part::declaredSize() const
{
    return open_->declared;
}

bool PackageReader::Part::readMore(std::string& out)
{
    if (!open_->file)
        return false;
    char chunk[64 * 1024];
    const zip_int64_t got = zip_fread(open_->file, chunk, sizeof chunk);
    QString failure;
    if (got < 0) {
        failure = QString::fromUtf8(zip_file_strerror(open_->file));
    } else if (got == 0) {
        zip_fclose(std::exchange(open_->file, nullptr));
        if (open_->got != open_->declared)
            reader_.fail(reader_.entry(name_) + u": размер не совпадает с объявленным"_s);
        return false;
    } else {
        open_->got += static_cast<unsigned long long>(got);
        reader_.totalRead_ += static_cast<unsigned long long>(got);
        if (open_->got > open_->declared)
            failure = u"распаковывается больше объявленного размера"_s;
        else if (open_->got > reader_.limits_.maxPartBytes)
            reader_.fail(reader_.tooBig(name_));
        else if (reader_.totalRead_ > reader_.limits_.maxTotalBytes)
            failure = u"превышен общий объём распакованных данных"_s;
        else if (open_->got > (1u << 20) &&
                 open_->got / std::max<unsigned long long>(open_->compressed, 1) > reader_.limits_.maxRatio)
            failure = u"подозрительно высокая степень сжатия"_s;
    }
    if (!failure.isEmpty())
        reader_.fail(reader_.entry(name_) + u": "_s + failure);
    out.append(chunk, static_cast<size_t>(got));
    return true;
}

std::string PackageReader::read(const std::string& name)
{
    Part part(*this, name);
    std::string out;
    out.reserve(static_cast<size_t>(std::min<unsigned long long>(part.declaredSize(), 1 << 20)));
    while (part.readMore(out)) {
    }
    return out;
}

// ---------------------------------------------------------------------------

struct PackageWriter::StreamEntry {
    std::unique_ptr<PartStream> stream;
    zip_error_t error;
    std::exception_ptr exception;
    StreamEntry() { zip_error_init(&error); }
    ~StreamEntry() { zip_error_fini(&error); }

    static zip_int64_t callback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto* self = static_cast<StreamEntry*>(userdata);
        try {
            switch (cmd) {
            case ZIP_SOURCE_OPEN:
                self->stream->rewind();
                return 0;
            case ZIP_SOURCE_READ:
                return static_cast<zip_int64_t>(
                    self->stream->read(static_cast<char*>(data), static_cast<size_t>(len)));
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                st->mtime = std::time(nullptr);
                st->valid |= ZIP_STAT_MTIME;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&self->error, data, len);
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
            }
        } catch (...) {
            // No exception may cross libzip's C code: keep it and rethrow after zip_close.
            self->exception = std::current_exception();
            zip_error_set(&self->error, ZIP_ER_INTERNAL, 0);
            return -1;
        }
    }
};

// The archive's own bytes, written by libzip straight into the file that
// replaces the target: nothing of the archive is held in memory.
struct ArchiveSink {
    AtomicFile& file;
    zip_error_t error;
    std::exception_ptr exception;
    zip_uint64_t position = 0, length = 0;

    explicit ArchiveSink(AtomicFile& f) : file(f) { zip_error_init(&error); }
    ~ArchiveSink() { zip_error_fini(&error); }

    static zip_int64_t callback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto* self = static_cast<ArchiveSink*>(userdata);
        try {
            switch (cmd) {
            case ZIP_SOURCE_OPEN:
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
            case ZIP_SOURCE_BEGIN_WRITE:
            case ZIP_SOURCE_COMMIT_WRITE:
            case ZIP_SOURCE_ROLLBACK_WRITE: // the file is dropped unless committed
            case ZIP_SOURCE_REMOVE:
            case ZIP_SOURCE_READ: // the archive starts empty
            case ZIP_SOURCE_SEEK:
            case ZIP_SOURCE_TELL:
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                st->size = 0;
                st->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_WRITE:
                self->file.write(static_cast<const char*>(data), static_cast<size_t>(len));
                self->position += len;
                self->length = std::max(self->length, self->position);
                return static_cast<zip_int64_t>(len);
            case ZIP_SOURCE_SEEK_WRITE: {
                const zip_int64_t at =
                    zip_source_seek_compute_offset(self->position, self->length, data, len, &self->error);
                if (at < 0)
                    return -1;
                self->file.seek(at);
                self->position = static_cast<zip_uint64_t>(at);
                return 0;
            }
            case ZIP_SOURCE_TELL_WRITE:
                return static_cast<zip_int64_t>(self->position);
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&self->error, data, len);
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(
                    ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
                    ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
                    ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
                    ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
            default:
                zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
            }
        } catch (...) {
            // Kept and rethrown after zip_close, as a stream's error is.
            self->exception = std::current_exception();
            zip_error_set(&self->error, ZIP_ER_WRITE, 0);
            return -1;
        }
    }
};

PackageWriter::PackageWriter(int deflateLevel) : level_(deflateLevel) {}

PackageWriter::~PackageWriter() = default;

void PackageWriter::fail(const QString& what)
{
    throw Error(u"Не удалось записать книгу: %1"_s.arg(what));
}

void PackageWriter::add(const std::string& name, std::string bytes)
{
    blobs_.push_back(std::move(bytes));
    entries_.push_back({name, &blobs_.back(), nullptr});
}

void PackageWriter::addStream(const std::string& name, std::unique_ptr<PartStream> stream)
{
    auto entry = std::make_unique<StreamEntry>();
    entry->stream = std::move(stream);
    entries_.push_back({name, nullptr, entry.get()});
    streams_.push_back(std::move(entry));
}

void PackageWriter::save(const QString& path)
{
    AtomicFile file(path);
    ArchiveSink sink(file);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_function_create(&ArchiveSink::callback, &sink, &error);
    zip_t* zip = target ? zip_open_from_source(target, ZIP_TRUNCATE, &error) : nullptr;
    const QString opening = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    if (!zip) {
        if (target)
            zip_source_free(target);
        throw Error(u"Не удалось создать архив книги: %1"_s.arg(opening));
    }
    // Until zip_close has written the archive, the archive is dropped on any error.
    struct Open {
        zip_t*& zip;
        ~Open()
        {
            if (zip)
                zip_discard(zip);
        }
    } open{zip};
    for (const Entry& e : entries_) {
        zip_source_t* source = e.blob ? zip_source_buffer(zip, e.blob->data(), e.blob->size(), 0)
                                      : zip_source_function(zip, &StreamEntry::callback, e.stream);
        if (!source)
            fail(QString::fromUtf8(zip_strerror(zip)));
        const zip_int64_t idx =
            zip_file_add(zip, e.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip_source_free(source);
            fail(QString::fromUtf8(zip_strerror(zip)));
        }
        if (zip_set_file_compression(zip, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE,
                                     static_cast<zip_uint32_t>(level_)) != 0)
            fail(QString::fromUtf8(zip_strerror(zip)));
    }
    if (zip_close(zip) != 0) {
        const QString message = QString::fromUtf8(zip_strerror(zip));
        for (const auto& s : streams_)
            if (s->exception)
                std::rethrow_exception(s->exception);
        if (sink.exception)
            std::rethrow_exception(sink.exception);
        fail(message);
    }
    zip = nullptr;
    file.commit();
}

// ---------------------------------------------------------------------------

namespace {
std::atomic<Workbook::WriteFunction> writeFunction{nullptr};
} // namespace

void setWriteFunction(Workbook::WriteFunction write)
{
    writeFunction = write;
}

AtomicFile::AtomicFile(const QString& path) : path_(path)
{
    const QFileInfo info(path);
    folder_ = QFile::encodeName(info.absolutePath());
    temp_ = folder_ + '/' + '.' + QFile::encodeName(info.fileName()) + ".XXXXXX";
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0)
        throw error(u"создание временного файла"_s);
    // mkstemp makes the file readable by its owner only. A workbook replaced
    // keeps who may read it; a new one gets the usual 0666 less the umask, as
    // any program's new file does.
    struct stat old {};
    mode_t mode;
    if (::stat(QFile::encodeName(path_).constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0) {
        const IoError failure = error(u"создание временного файла"_s);
        ::close(std::exchange(fd_, -1));
        ::unlink(temp_.constData());
        throw failure;
    }
}

AtomicFile::~AtomicFile()
{
    if (committed_)
        return;
    if (fd_ >= 0)
        ::close(fd_);
    ::unlink(temp_.constData());
}

IoError AtomicFile::error(const QString& what) const
{
    return IoError(u"Не удалось записать файл %1: %2: %3"_s.arg(path_, what, systemErrorText(errno)));
}

void AtomicFile::write(const char* data, size_t size)
{
    const Workbook::WriteFunction write = writeFunction.load();
    size_t done = 0;
    while (done < size) {
        const ssize_t written =
            write ? write(fd_, data + done, size - done) : ::write(fd_, data + done, size - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw error(u"запись"_s);
        }
        if (written == 0) {
            errno = ENOSPC;
            throw error(u"запись"_s);
        }
        done += static_cast<size_t>(written);
    }
}

void AtomicFile::seek(long long offset)
{
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
        throw error(u"запись"_s);
}

void AtomicFile::commit()
{
    if (::fsync(fd_) != 0)
        throw error(u"сброс на диск"_s);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0)
        throw error(u"закрытие"_s);
    if (::rename(temp_.constData(), QFile::encodeName(path_).constData()) != 0)
        throw error(u"переименование"_s);
    committed_ = true;
    const int dir = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace rt::xlsx::detail
