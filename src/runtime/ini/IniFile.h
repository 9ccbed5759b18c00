#pragma once

#include <QString>

#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace rt {

// A Windows-style initialisation file ("[section]" lines, "key=value" lines,
// ';' comments) with the profile services' semantics:
// - section and key names compare case-insensitively, the first match wins;
//   blanks around names and values are ignored;
// - a missing file, section or key reads as the caller's default;
// - a write changes only the one line of its key (or adds the key at the end
//   of its section, or appends the section) and keeps every other byte of the
//   file; line endings follow the file (CR LF for a new file);
// - the file is replaced safely: the new text goes to a temporary file in the
//   same folder, every write is checked, the file is synced and renamed over
//   the old one. On any failure the old file is left as it was and
//   rt::IoError "Unable to write to <path>" is raised.
// The text is read as UTF-8 when it is valid UTF-8, else as Windows-1251.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return path_; }

    // The value as a decimal integer with an optional sign; a value that is
    // not such an integer (or does not fit in int) reads as the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // The value with surrounding blanks removed, and one pair of matching
    // quotes around it removed as the profile services do.
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;

    void writeInteger(const QString& section, const QString& key, int value);
    // Section and key must be non-empty and hold no line break (the key no
    // '=', the section no ']'); the value no line break. Otherwise rt::Error.
    void writeString(const QString& section, const QString& key, const QString& value);

    // The low-level write used to fill the temporary file, with POSIX write()
    // semantics (bytes written, or -1 with errno). Tests replace it to
    // simulate short writes and a full disk.
    using WriteFunction = std::function<ssize_t(int fd, const void* data, std::size_t size)>;
    void setWriteFunction(WriteFunction write);

private:
    QString path_;
    WriteFunction write_;
};

} // namespace rt
