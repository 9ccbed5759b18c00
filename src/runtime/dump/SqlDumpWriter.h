#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace rt {

class Connection;
class Progress;

// Writes the data of a whole database (a file or a server) as an SQL script:
// an eight-line header, then for every table of the catalogue (in byte order
// of name, views left out)
// an empty line, "DELETE FROM name;" and one "INSERT INTO name VALUES (...);"
// per row. Windows-1251, CR LF after every line, no byte-order mark.
//
// Rows are read forward once and written as they are read. The script goes to
// a temporary file in the target's folder that replaces the target only when
// it is complete and synced, so a failed run leaves an existing file as it was.
// The script can have its checksum file written beside it (Options).
class SqlDumpWriter {
public:
    // write(2)-like: returns the number of bytes written or -1 with errno set.
    using WriteFunction = std::function<ssize_t(int fd, const void* data, std::size_t size)>;
    // fsync(2)-like: 0, or -1 with errno set.
    using SyncFunction = std::function<int(int fd)>;

    struct Options {
        // Line 1 of the header: the name and version of the data-access layer
        // the program that writes the script names for itself.
        QString dataAccessName;
        QString dataAccessVersion;
        // Line 7 of the header; empty means the connection's path as opened.
        QString databaseName;
        // Line 4 of the header; invalid means the current local time.
        QDateTime scriptDate;
        QLocale locale = QLocale::system();
        // Replaces write(2), for tests that make the disk fail.
        WriteFunction writeFunction;
        // Replaces fsync(2) of the file and of its folder, likewise.
        SyncFunction syncFunction;
        // Told the count of rows written (of every table) as they are written.
        Progress* progress = nullptr;
        // Also writes checksumFileName(): the script's SHA-256 as one line in
        // the form of sha256sum, so that "sha256sum -c" run in the script's
        // folder checks it. It is written like the script (a temporary file
        // renamed over the old one) and complete before either is replaced.
        bool checksumFile = false;
        // Tables the script leaves out (compared without regard to case): data
        // the program makes again from the other tables.
        QStringList leftOut;
    };

    SqlDumpWriter() = default;
    explicit SqlDumpWriter(Options options) : options_(std::move(options)) {}

    // Throws rt::DbError when a query fails and rt::IoError when the file
    // cannot be written; the target is then untouched.
    void write(Connection& db, const QString& fileName) const;

    // The file a script is written to: fileName, or the file a symbolic link
    // of that name points to (the link stays).
    static QString resolvedTarget(const QString& fileName);
    // The checksum file of a script: its resolved name with ".sha256" added.
    static QString checksumFileName(const QString& fileName);

    // The tables whose blocks a script of this database holds, in its order
    // (the engine's bookkeeping tables such as sqlite_sequence included).
    // A server's key book is written as the file engine's table of it
    // (Connection::keyBookName()), so that a script reads back into either.
    static QStringList tableNames(Connection& db);

    // The date of line 4: the short date, a space and the long time, the time
    // left out at exactly midnight.
    static QString scriptDateText(const QDateTime& when, const QLocale& locale);

private:
    Options options_;
};

} // namespace rt
