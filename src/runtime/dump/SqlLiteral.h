#pragma once

#include <QByteArray>
#include <QByteArrayView>

// SQL literals and names in the form the dump script writes them. Text comes
// in as the engine's UTF-8 and goes out as Windows-1251. Each function appends
// to out and, where it can, works within out's spare capacity.
namespace rt::sql {

// Decimal digits, "-" for negatives.
void appendInteger(QByteArray& out, qint64 value);
// The shortest form with at most 15 significant digits and "." as the point:
// plain notation when 0.00001 <= |value| < 1E15, otherwise "E" notation with a
// bare exponent (1E-7, 1E16). A value that 15 digits cannot give back exactly
// takes the shortest form that does (up to 17 digits), so nothing is lost.
// Zero is "0"; infinities are 1E999 and -1E999, which read back as such.
void appendReal(QByteArray& out, double value);
// 'text' with quotes doubled, the text cut at its first zero character. Text
// with characters that have no Windows-1251 form is written as quoted runs
// joined with char(N, ...) calls ('abc' || char(8364) || 'def'); bytes that are
// not valid UTF-8 as CAST(X'..' AS TEXT). Both read back exactly.
void appendText(QByteArray& out, const char* utf8, qsizetype size);
// X'..' with two upper-case hexadecimal digits per byte.
void appendBlob(QByteArray& out, const void* data, qsizetype size);

// A table name as written: as stored when it is a letter followed by letters,
// digits, "_" and "$" and is not a keyword; otherwise in double quotes, inner
// double quotes doubled. The name comes as UTF-8 and goes out as Windows-1251.
// Throws rt::Error when the name has characters without a Windows-1251 form.
QByteArray quotedName(QByteArrayView utf8);

} // namespace rt::sql
