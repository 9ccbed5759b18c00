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
// Returns false, appending nothing, when some character has no Windows-1251 form
// or the bytes are not valid UTF-8.
bool appendFromUtf8(QByteArray& out, const char* utf8, qsizetype size);
// Decodes; every byte has a meaning (0x98 becomes U+FFFD).
QString decode(QByteArrayView bytes);
// Decodes straight to UTF-8, without a QString in between (for large scripts).
QByteArray decodeToUtf8(QByteArrayView bytes);

// Single-character lookups for callers that walk text themselves.
// The character of one byte (U+FFFD for the undefined 0x98).
char16_t toUnicode(unsigned char byte);
// The byte of one code point, or -1 when it has no Windows-1251 form.
int fromUnicode(char32_t codePoint);

// Decodes one UTF-8 sequence at p (p < end). Returns its length in bytes and
// sets codePoint, or returns 0 for an invalid, overlong, surrogate or cut-off
// sequence.
int decodeUtf8(const char* p, const char* end, char32_t& codePoint);

} // namespace rt::cp1251
