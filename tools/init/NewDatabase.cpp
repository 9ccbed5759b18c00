#include "NewDatabase.h"

#include "data/ChangeLog.h"
#include "data/NameFolds.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace admin {

namespace {

[[noreturn]] void refuseExisting(const QString& path)
{
    throw rt::IoError(u"Файл %1 уже существует; существующая база данных не перезаписывается"_s.arg(
        QDir::toNativeSeparators(path)));
}

// Removes the temporary file unless released (the success path renames it).
class PartFile {
public:
    explicit PartFile(QString path) : path_(std::move(path)) {}
    ~PartFile()
    {
        if (!released_) {
            QFile::remove(path_);
            QFile::remove(path_ + u"-journal"_s);
        }
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    const QString& path() const { return path_; }
    void release() { released_ = true; }

private:
    QString path_;
    bool released_ = false;
};

} // namespace

QString databasePath(const QString& dir)
{
    return QDir(dir).filePath(u"talvendata.sdb"_s);
}

QString createDatabase(const QString& dir, const std::function<void(rt::Connection&)>& fill)
{
    const QString target = databasePath(dir);
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
        refuseExisting(target);
    if (!QDir().mkpath(dir))
        throw rt::IoError(u"Не удается создать папку %1"_s.arg(QDir::toNativeSeparators(dir)));
    createDatabaseFile(target, fill);
    return target;
}

void createDatabaseFile(const QString& target, const std::function<void(rt::Connection&)>& fill)
{
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
        refuseExisting(target);
    const QFileInfo info(target);
    PartFile part(
        info.dir().filePath(u".%1.%2.part"_s.arg(info.fileName()).arg(QCoreApplication::applicationPid())));
    QFile::remove(part.path()); // a leftover of an earlier run with the same process id
    {
        rt::Connection db;
        rt::Connection::Options options;
        options.create = true;
        db.open(part.path(), options);
        data::createSchema(db);
        data::createChangeLog(db);
        if (fill)
            fill(db);
        // After the rows, so that the names are folded in one pass.
        data::createNameFolds(db);
        db.close();
    }
    // QFile::rename never replaces an existing file: a register that appeared
    // meanwhile is left alone and reported.
    if (QFileInfo(target).exists())
        refuseExisting(target);
    QFile file(part.path());
    if (!file.rename(target)) {
        if (QFileInfo(target).exists())
            refuseExisting(target);
        throw rt::IoError(
            u"Не удается создать файл %1: %2"_s.arg(QDir::toNativeSeparators(target), file.errorString()));
    }
    part.release();
}

} // namespace admin
