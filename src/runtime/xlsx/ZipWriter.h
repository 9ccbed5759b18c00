#pragma once

// A zip archive of whole files, written with the workbook's own container
// writer: every write checked, stored through a temporary file and renamed
// over the target only when complete.

#include <QByteArray>
#include <QString>

#include <memory>

namespace rt::xlsx {

namespace detail {
class PackageWriter;
}

class ZipWriter {
public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // name: a path inside the archive with "/" between folders.
    void add(const QString& name, const QByteArray& bytes);
    void save(const QString& path);

private:
    std::unique_ptr<detail::PackageWriter> writer_;
    int entries_ = 0;
};

} // namespace rt::xlsx
