#include "runtime/core/SystemErrors.h"

#include <cerrno>
#include <cstring>

namespace rt {

namespace {

struct Explanation {
    int error;
    const char16_t* text;
};

constexpr Explanation Explanations[] = {
    {ENOSPC, u"на диске не хватает места"},
    {EDQUOT, u"превышена квота на диске"},
    {EFBIG, u"файл слишком велик"},
    {EACCES, u"нет прав на доступ"},
    {EPERM, u"операция не разрешена"},
    {EROFS, u"диск доступен только для чтения"},
    {EIO, u"ошибка чтения или записи на диске"},
    {ENOENT, u"нет такого файла или папки"},
    {ENOTDIR, u"часть пути не является папкой"},
    {EISDIR, u"это папка, а не файл"},
    {EEXIST, u"файл уже существует"},
    {ENAMETOOLONG, u"слишком длинное имя файла"},
    {ELOOP, u"слишком много символических ссылок в пути"},
    {EMFILE, u"открыто слишком много файлов"},
    {ENFILE, u"открыто слишком много файлов"},
    {EBUSY, u"файл или устройство заняты"},
    {ETXTBSY, u"файл занят"},
    {ENOMEM, u"не хватает памяти"},
};

} // namespace

QString systemErrorText(int error)
{
    for (const Explanation& e : Explanations) {
        if (e.error == error)
            return QString::fromUtf16(e.text);
    }
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace rt
