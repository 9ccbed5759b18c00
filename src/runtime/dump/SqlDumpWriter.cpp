#include "runtime/dump/SqlDumpWriter.h"

#include "runtime/core/Progress.h"
#include "runtime/core/SystemErrors.h"
#include "runtime/dump/SqlLiteral.h"
#include "runtime/dump/TableReader.h"
#include "runtime/sqlite/Sqlite.h"
#include "runtime/text/Cp1251.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace rt {

namespace {

constexpr qsizetype kBufferSize = 1 << 20;

[[noreturn]] void fail(const QString& what, int error)
{
    throw IoError(u"%1: %2"_s.arg(what, systemErrorText(error)));
}

// A file while it is written: a temporary file beside the target, renamed
// over it by replaceTarget(), removed if anything fails before.
class TempFile {
public:
    TempFile(const QString& target, const SqlDumpWriter::Options& options)
        : target_(target), writeFn_(options.writeFunction), syncFn_(options.syncFunction)
    {
        const QFileInfo info(target_);
        for (int attempt = 0;; ++attempt) {
            temp_ = QDir(info.absolutePath())
                        .filePath(u".%1.%2.tmp"_s.arg(
                            info.fileName(), QString::number(QRandomGenerator::global()->generate(), 16)));
            fd_ = ::open(QFile::encodeName(temp_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0)
                break;
            if (errno != EEXIST || attempt > 100)
                fail(u"Не удается создать файл %1"_s.arg(QDir::toNativeSeparators(target_)), errno);
        }
        // A file that is replaced keeps who may read it (a backup holds the
        // whole register).
        struct stat st {};
        if (::stat(QFile::encodeName(target_).constData(), &st) == 0 &&
            ::fchmod(fd_, st.st_mode & 07777) != 0) {
            const int error = errno;
            ::close(fd_);
            fd_ = -1;
            ::unlink(QFile::encodeName(temp_).constData());
            temp_.clear();
            fail(u"Не удается создать файл %1"_s.arg(QDir::toNativeSeparators(target_)), error);
        }
    }

    ~TempFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!replaced_ && !temp_.isEmpty())
            ::unlink(QFile::encodeName(temp_).constData());
    }

    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void write(const char* p, std::size_t left)
    {
        while (left > 0) {
            const ssize_t n = writeFn_ ? writeFn_(fd_, p, left) : ::write(fd_, p, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                failWrite(n < 0 ? errno : ENOSPC);
            p += n;
            left -= std::size_t(n);
        }
    }

    // Syncs and closes the temporary file.
    void finish()
    {
        if (sync(fd_) != 0)
            failWrite(errno);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            failWrite(errno);
    }

    void replaceTarget()
    {
        if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData()) != 0)
            failWrite(errno);
        replaced_ = true;
    }

    int sync(int fd) const { return syncFn_ ? syncFn_(fd) : ::fsync(fd); }

    [[noreturn]] void failWrite(int error) const
    {
        fail(u"Не удается записать файл %1"_s.arg(QDir::toNativeSeparators(target_)), error);
    }

private:
    QString target_;
    SqlDumpWriter::WriteFunction writeFn_;
    SqlDumpWriter::SyncFunction syncFn_;
    QString temp_;
    int fd_ = -1;
    bool replaced_ = false;
};

// The line sha256sum writes for a file in its own folder: the digest, two
// blanks and the name, with a leading "\" and the name's "\", line feed and
// carriage return escaped when it has any.
QByteArray checksumLine(const QByteArray& digest, const QString& fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    QByteArray escaped;
    for (const char c : name) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return (escaped.size() != name.size() ? "\\"_ba : QByteArray()) + digest.toHex() + "  "_ba + escaped +
           "\n"_ba;
}

// The script file while it is written, with its digest; commit() puts it in
// place of the target (and its checksum file beside it, when asked for).
class ScriptFile {
public:
    ScriptFile(const QString& target, const SqlDumpWriter::Options& options)
        : options_(options), target_(SqlDumpWriter::resolvedTarget(target)), file_(target_, options)
    {
        buffer_.reserve(kBufferSize + kBufferSize / 4);
    }

    QByteArray& buffer() { return buffer_; }

    void flushIfFull()
    {
        if (buffer_.size() >= kBufferSize)
            flush();
    }

    void commit()
    {
        flush();
        file_.finish();
        // The checksum file is complete before either file is replaced, so a
        // failure up to the renames leaves the old pair as it was.
        std::optional<TempFile> checksum;
        if (options_.checksumFile) {
            const QFileInfo info(target_);
            checksum.emplace(SqlDumpWriter::checksumFileName(target_), options_);
            const QByteArray line = checksumLine(hash_.result(), info.fileName());
            checksum->write(line.constData(), std::size_t(line.size()));
            checksum->finish();
        }
        file_.replaceTarget();
        if (checksum) {
            try {
                checksum->replaceTarget();
            } catch (...) {
                // An old checksum beside the new script would call it damaged.
                ::unlink(QFile::encodeName(SqlDumpWriter::checksumFileName(target_)).constData());
                throw;
            }
        }
        // Make the renames themselves durable. A folder that cannot be synced
        // at all (EINVAL: the file system does not support it) is accepted.
        const QString folder = QFileInfo(target_).absolutePath();
        const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0 || (file_.sync(dir) != 0 && errno != EINVAL)) {
            const int error = errno;
            if (dir >= 0)
                ::close(dir);
            fail(u"Файл %1 записан, но папку не удалось сохранить на диск"_s.arg(
                     QDir::toNativeSeparators(target_)),
                 error);
        }
        ::close(dir);
    }

private:
    void flush()
    {
        hash_.addData(buffer_);
        file_.write(buffer_.constData(), std::size_t(buffer_.size()));
        buffer_.resize(0);
    }

    const SqlDumpWriter::Options& options_;
    QString target_;
    TempFile file_;
    QCryptographicHash hash_{QCryptographicHash::Sha256};
    QByteArray buffer_;
};

void writeHeader(QByteArray& out, Connection& db, const SqlDumpWriter::Options& options,
                 const QString& databaseName, const QString& date)
{
    const bool server = db.kind() == Connection::Kind::Server;
    const QByteArray engine = server ? "PostgreSQL"_ba : "SQLite"_ba;
    out += "-- "_ba + cp1251::encode(options.dataAccessName) + " version: "_ba +
           cp1251::encode(options.dataAccessVersion) + "\r\n"_ba;
    out += "-- "_ba + engine + " server version: "_ba + db.serverVersion().toLatin1() + "\r\n"_ba;
    out += "-- "_ba + engine + " client version: "_ba + db.clientVersion().toLatin1() + "\r\n"_ba;
    out += "-- Script date "_ba + cp1251::encode(date) + "\r\n"_ba;
    out += "-- "_ba + QByteArray(70, '-') + " \r\n"_ba;
    out += "-- Server: "_ba + (server ? cp1251::encode(db.path()) : QByteArray()) + "\r\n"_ba;
    out += "-- Database: "_ba + cp1251::encode(databaseName) + "\r\n"_ba;
    out += "\r\n"_ba;
}

void writeTable(Connection& db, ScriptFile& file, const QByteArray& utf8Name, Progress* progress,
                qint64& rows)
{
    const QByteArray name = sql::quotedName(utf8Name);
    // The query names the table exactly as it is stored, quoted for the
    // engine; a file gives the rows of the register's tables in key order by
    // itself, a server is asked for it.
    std::optional<Statement> book;
    std::optional<TableReader> reader;
    if (utf8Name == Connection::keyBookName().toUtf8())
        book.emplace(db.keyBook());
    else
        reader.emplace(db, QString::fromUtf8(utf8Name), QStringList(), false);

    QByteArray& out = file.buffer();
    out += "\r\nDELETE FROM "_ba + name + ";\r\n"_ba;
    const QByteArray insert = "INSERT INTO "_ba + name + " VALUES ("_ba;
    const int columns = book ? book->columnCount() : reader->columnCount();
    std::vector<Statement::Cell> cells(static_cast<size_t>(columns));
    while (book ? book->step() : reader->step()) {
        (book ? *book : reader->row()).readRow(cells.data(), columns);
        out += insert;
        for (int c = 0; c < columns; ++c) {
            if (c)
                out += ", "_ba;
            const Statement::Cell& x = cells[size_t(c)];
            switch (x.type) {
            case StorageClass::Integer:
                sql::appendInteger(out, x.i);
                break;
            case StorageClass::Real:
                sql::appendReal(out, x.r);
                break;
            case StorageClass::Text:
                sql::appendText(out, x.p, x.len);
                break;
            case StorageClass::Blob:
                sql::appendBlob(out, x.p, x.len);
                break;
            case StorageClass::Null:
                out += "NULL"_ba;
            }
        }
        out += ");\r\n"_ba;
        file.flushIfFull();
        advance(progress, ++rows);
    }
}

} // namespace

QString SqlDumpWriter::scriptDateText(const QDateTime& when, const QLocale& locale)
{
    QString text = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() != QTime(0, 0)) {
        // The regional long time, as a desktop's clock settings write it: Qt's
        // long format adds the time zone's name ("t"), which is left out.
        QString format = locale.timeFormat(QLocale::LongFormat);
        format.remove(u't');
        text += u' ' + locale.toString(when.time(), format.trimmed());
    }
    return text;
}

QString SqlDumpWriter::resolvedTarget(const QString& fileName)
{
    QFileInfo info(fileName);
    if (info.isSymLink())
        info = QFileInfo(info.symLinkTarget());
    return info.absoluteFilePath();
}

QString SqlDumpWriter::checksumFileName(const QString& fileName)
{
    return resolvedTarget(fileName) + u".sha256"_s;
}

QStringList SqlDumpWriter::tableNames(Connection& db)
{
    QStringList names = db.tableNames();
    if (db.kind() == Connection::Kind::Server && db.hasKeyBook()) {
        names << Connection::keyBookName();
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    }
    return names;
}

void SqlDumpWriter::write(Connection& db, const QString& fileName) const
{
    if (!db.isOpen())
        throw DbError(u"База данных не открыта"_s);

    // One read transaction gives every table from the same moment; a caller's
    // own transaction is left alone.
    std::optional<Transaction> snapshot;
    if (!db.inTransaction())
        snapshot.emplace(db, Transaction::Snapshot);

    std::vector<QByteArray> tables;
    for (const QString& name : tableNames(db))
        if (!options_.leftOut.contains(name, Qt::CaseInsensitive))
            tables.push_back(name.toUtf8());

    ScriptFile file(fileName, options_);
    const QDateTime date = options_.scriptDate.isValid() ? options_.scriptDate : QDateTime::currentDateTime();
    writeHeader(file.buffer(), db, options_,
                options_.databaseName.isEmpty() ? db.path() : options_.databaseName,
                scriptDateText(date, options_.locale));
    qint64 rows = 0;
    for (const QByteArray& table : tables)
        writeTable(db, file, table, options_.progress, rows);
    file.commit();
}

} // namespace rt
