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
}

void ZipWriter::save(const QString& path)
{
    writer_->save(path);
}

} // namespace rt::xlsx
