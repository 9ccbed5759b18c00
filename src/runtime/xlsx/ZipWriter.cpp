#include "runtime/xlsx/ZipWriter.h"

#include "runtime/xlsx/Package.h"

namespace rt::xlsx {

// Records compress well; the workbook's default level is fast enough here too.
constexpr int DeflateLevel = 6;

ZipWriter::ZipWriter() : writer_(std::make_unique<detail::PackageWriter>(DeflateLevel)) {}

ZipWriter::~ZipWriter() = default;

void ZipWriter::add(const QString& name, const QByteArray& bytes)
{
    writer_->add(name.toStdString(), bytes.toStdString());
    ++entries_;
}

void ZipWriter::save(const QString& path)
{
    if (entries_ > 0) {
        writer_->save(path);
        return;
    }
    // libzip writes no file for an archive without entries; an empty archive
    // is just its end record.
    static const char empty[22] = {'P', 'K', 5, 6};
    detail::AtomicFile file(path);
    file.write(empty, sizeof empty);
    file.commit();
}

ZipReader::ZipReader(const QString& path, const LoadLimits& limits, const QString& what)
    : reader_(
          std::make_unique<detail::PackageReader>(path, limits, what, detail::PackageReader::Entries::Files))
{
}

ZipReader::~ZipReader() = default;

const std::vector<std::string>& ZipReader::names() const
{
    return reader_->names();
}

QByteArray ZipReader::read(const std::string& name)
{
    return QByteArray::fromStdString(reader_->read(name));
}

} // namespace rt::xlsx
