#pragma once

// A zip archive of whole files, written with the workbook's own container
// writer: every write checked, stored through a temporary file and renamed
// over the target only when complete.

#include "runtime/xlsx/Workbook.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace rt::xlsx {

namespace detail {
class PackageReader;
class PackageWriter;
} // namespace detail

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

// A zip archive read with the workbook's hardened reader: the caps on the
// file, the entries and what they inflate to are checked as it reads, names
// that climb out of the archive or hide a NUL are refused. what names the
// file in the errors it raises (rt::Error, rt::IoError).
class ZipReader {
public:
    ZipReader(const QString& path, const LoadLimits& limits, const QString& what);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // The files of the archive (folders left out), in the archive's order.
    const std::vector<std::string>& names() const;
    QByteArray read(const std::string& name);

private:
    std::unique_ptr<detail::PackageReader> reader_;
};

} // namespace rt::xlsx
