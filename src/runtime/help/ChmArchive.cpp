#include "runtime/help/ChmArchive.h"

#include <QFile>

#include <chm_lib.h>

using namespace Qt::Literals::StringLiterals;

namespace rt::help {

namespace {

int collectFile(chmFile*, chmUnitInfo* info, void* context)
{
    auto* files = static_cast<QList<QByteArray>*>(context);
    const QByteArray path(info->path);
    // Internal objects start with "#" or "$" after the slash, or with "::".
    if (path.startsWith('/') && path.size() > 1 && path.at(1) != '#' && path.at(1) != '$' &&
        !path.endsWith('/'))
        files->append(path);
    return files->size() < ChmArchive::MaxObjects ? CHM_ENUMERATOR_CONTINUE : CHM_ENUMERATOR_SUCCESS;
}

} // namespace

ChmArchive::ChmArchive() = default;

ChmArchive::~ChmArchive()
{
    close();
}

bool ChmArchive::open(const QString& path)
{
    close();
    path_ = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = file.errorString();
        return false;
    }
    if (file.size() > MaxFileSize) {
        error_ = u"the file is too large"_s;
        return false;
    }
    const QByteArray bytes = file.read(MaxFileSize);
    file.close();
    error_ = checkChmStructure(bytes);
    if (!error_.isEmpty())
        return false;
    handle_ = chm_open(QFile::encodeName(path).constData());
    if (!handle_) {
        error_ = u"not a help file"_s;
        return false;
    }
    chm_enumerate(handle_, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collectFile, &files_);
    return true;
}

void ChmArchive::close()
{
    if (handle_)
        chm_close(handle_);
    handle_ = nullptr;
    files_.clear();
    error_.clear();
}

bool ChmArchive::contains(const QByteArray& objectPath) const
{
    chmUnitInfo info;
    return handle_ && objectPath.size() <= CHM_MAX_PATHLEN &&
           chm_resolve_object(handle_, objectPath.constData(), &info) == CHM_RESOLVE_SUCCESS;
}

QByteArray ChmArchive::read(const QByteArray& objectPath, qint64 maxSize) const
{
    chmUnitInfo info;
    if (!handle_ || objectPath.size() > CHM_MAX_PATHLEN ||
        chm_resolve_object(handle_, objectPath.constData(), &info) != CHM_RESOLVE_SUCCESS)
        return {};
    const qint64 size = qint64(qMin<quint64>(info.length, quint64(qMin(maxSize, MaxObjectSize))));
    QByteArray bytes(size, Qt::Uninitialized);
    const LONGINT64 got =
        size ? chm_retrieve_object(handle_, &info, reinterpret_cast<unsigned char*>(bytes.data()), 0, size)
             : 0;
    bytes.resize(got > 0 ? qsizetype(got) : 0);
    return bytes;
}

} // namespace rt::help
