#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1251, used only at the file boundaries that need it (backup script,
// address lists). Inside the program text is QString.
namespace rt::cp1251 {

// True when every character of the text has a Windows-1251 form.
bool canEncode(QStringView text);
// Encodes; a character without a Windows-1251 form becomes '?'.
QByteArray encode(QStringView text);
// Appends the encoding of UTF-8 text to out (fast path for the dump writer).
// Returns false, appending nothing, when some character has no Windows-1251 form.
bool appendFromUtf8(QByteArray& out, const char* utf8, qsizetype size);
// Decodes; every byte has a meaning (0x98 becomes U+FFFD).
QString decode(QByteArrayView bytes);

} // namespace rt::cp1251
