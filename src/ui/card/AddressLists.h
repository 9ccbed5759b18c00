#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The town and district lists of the address dialog: plain Windows-1251 text
// files, one entry per line.
namespace addresslists {

// Most entries read from one list, and most characters kept of one entry: a
// list far longer than any real one (or a file that is no list at all) must
// not stall the start or fill the memory. Lines past the first MaxEntries are
// not read; an entry is cut after MaxEntryLength characters.
constexpr int MaxEntries = 20000;
constexpr int MaxEntryLength = 250;
// Most bytes read from one file, whatever its lines.
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

// Splits list text into entries: a line ends at CR, at LF or at CR LF; every
// line, an empty one too, is an entry; text after the last line break is the
// last entry, and a final line break adds no empty entry; a NUL byte ends the
// text. Every byte is taken as Windows-1251, whatever it is.
QStringList parse(QByteArrayView bytes);

// Reads a list file by the rules of parse(). False when the file cannot be
// opened (entries stay empty).
bool read(const QString& path, QStringList& entries);

} // namespace addresslists
