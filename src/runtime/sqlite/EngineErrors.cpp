#include "runtime/sqlite/EngineErrors.h"

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace rt {

namespace {

struct Explanation {
    int code;
    const char16_t* text;
    // The engine's text adds what the explanation cannot say (which
    // constraint, on which column), so it stays under it.
    bool keepsEngineText = false;
};

// The one table of engine codes and their explanations.
constexpr Explanation Explanations[] = {
    {SQLITE_BUSY, u"База данных занята другой программой: повторите команду, когда та её освободит."},
    {SQLITE_LOCKED, u"База данных занята другой программой: повторите команду, когда та её освободит."},
    {SQLITE_READONLY, u"Файл базы данных доступен только для чтения: изменения сохранить нельзя."},
    {SQLITE_PERM, u"Нет прав на доступ к файлу базы данных."},
    {SQLITE_FULL, u"На диске не хватает места: изменения не сохранены."},
    {SQLITE_IOERR, u"Ошибка чтения или записи файла базы данных на диске."},
    {SQLITE_CORRUPT, u"Файл базы данных повреждён: восстановите его из резервной копии."},
    {SQLITE_NOTADB, u"Файл не является базой данных или повреждён."},
    {SQLITE_CANTOPEN, u"Файл базы данных не удаётся открыть."},
    {SQLITE_NOMEM, u"Не хватает памяти."},
    {SQLITE_TOOBIG, u"Значение слишком велико для базы данных."},
    {SQLITE_CONSTRAINT, u"Запись нарушает ограничение, заданное в базе данных.", true},
};

const Explanation* explanationOf(int code)
{
    const int primary = code & 0xFF;
    for (const Explanation& e : Explanations) {
        if (e.code == primary)
            return &e;
    }
    return nullptr;
}

// The engine writes English; a text with Cyrillic letters is the program's
// own, which says what happened in its own words.
bool isProgramText(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    }
    return false;
}

} // namespace

QString engineErrorExplanation(int code)
{
    const Explanation* e = explanationOf(code);
    return e ? QString::fromUtf16(e->text) : QString();
}

QString explainedEngineError(int code, const QString& text)
{
    const Explanation* e = explanationOf(code);
    if (!e || isProgramText(text))
        return text;
    const QString explanation = QString::fromUtf16(e->text);
    if (!e->keepsEngineText || text.isEmpty())
        return explanation;
    return explanation + u"\n\n"_s + text;
}

} // namespace rt
