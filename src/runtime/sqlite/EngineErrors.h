#pragma once

#include <QString>

namespace rt {

// The Russian explanation of an error code of the database engine that a
// user can meet (a locked database, a read-only file, a full disk, a damaged
// file...); the empty text for codes that have none. Extended codes count as
// their primary code.
QString engineErrorExplanation(int code);

// The text shown for an engine error: the explanation in place of the
// engine's English when the code has one; the engine's text when it has none.
// A broken constraint keeps the engine's text (which names the constraint
// and its column) in a paragraph of its own under the explanation. A text in
// Russian is the program's own and is shown as it is.
QString explainedEngineError(int code, const QString& text);

// Why a connection to a database server failed, for the user.
struct ConnectionFailure {
    QString text;                 // in Russian where the reason is a common one
    bool passwordRefused = false; // the server did not accept the password given
};

// The reason libpq gives for a failed connection, in Russian where the
// reason is a common one (a refused connection, an unknown host, a refused
// password, a missing database or role...), with the names the server
// gives kept; libpq's own text, freed of its "connection to server at ...
// failed:" lead and the severity word, where there is no translation. The
// server itself is not named: the caller names it, without its password.
ConnectionFailure explainedConnectionFailure(const QString& libpqText);

} // namespace rt
