#pragma once

#include <QString>
#include <QStringList>

namespace rt {
class Connection;
}

// How organisation names are compared: the one normalising rule behind the
// name search and the warning about an organisation already in the register.
// The engine reaches the rule through two SQL functions: registered on the
// connection to a file, made by serverNameFunctions on a server.
namespace data {

// The SQL function giving foldName of its argument ("" for NULL).
inline const QString NameFoldFunction = QStringLiteral("name_fold");
// The SQL function giving nameKey of its argument ("" for NULL).
inline const QString NameKeyFunction = QStringLiteral("name_key");

// A name as the search compares it: lower case; ё as е; the Latin letters
// that look like Cyrillic ones (a, b, c, e, h, k, m, o, p, t, x, y, in either
// case) as those Cyrillic letters; stress and diaeresis marks left out;
// quotes of every kind, hyphens, dashes and white space as single spaces
// between words, none at either end. Each character is replaced on its own, so a text contained
// in a name in any letter case stays contained after folding both.
QString foldName(const QString& text);

// The words of a searched text: foldName's words, without NUL characters
// and unpaired surrogates.
QStringList searchWords(const QString& text);

// A name as the duplicate warning compares it: the words of foldName (runs
// of letters and decimal digits, so punctuation and spacing do not count), the legal
// forms in it as their abbreviation whether written out or not ("общество с
// ограниченной ответственностью" as "ооо", ОАО and ПАО as "ао"), moved to the
// front in alphabetical order, the rest in its order, all run together.
// Empty when the name has no letter or digit.
QString nameKey(const QString& text);

// The statements that make NameFoldFunction and NameKeyFunction functions of
// a PostgreSQL database, with the same results as foldName and nameKey, and
// indexes of the keys of current and former names (the administrator's tool
// runs them when it sets a register up on a server, after the tables).
QStringList serverNameFunctions();

// Whether the database has NameFoldFunction and NameKeyFunction (a file
// always: the program registers them), and on a server makes them (or makes
// them anew) with the indexes of serverNameFunctions that are missing.
bool hasNameFunctions(rt::Connection& db);
void addNameFunctions(rt::Connection& db);

// Registers NameFoldFunction and NameKeyFunction on an open connection (on a
// server: makes sure the database has them).
void registerNameFunctions(rt::Connection& db);

// The name search's SQL condition over organisations for a typed text: for
// every word, the folded current name or one of the folded former names
// (names.fullname) contains it; the former names are read in one pass
// whatever the number of words. The words are SQL literals: quotes doubled,
// "%", "_" and "\" matched as themselves. A text without words gives a
// condition every organisation meets.
QString nameSearchCondition(const QString& text);

// The same condition for a register that keeps the folded names (table
// name_folds, NameFolds.h): the same organisations, found by the kept folds
// (server: for a database server). The words are SQL literals, quotes doubled.
QString keptNameSearchCondition(const QString& text, bool server);

} // namespace data
