#pragma once

#include <QString>

namespace rt {

// The Russian explanation of an error code of the database engine that a
// user can meet (a locked database, a read-only file, a full disk, a damaged
// file...), put in front of the engine's own text by the general error
// display; the empty text for codes that need none. Extended codes count as
// their primary code.
QString engineErrorExplanation(int code);

// The text shown for an engine error: the explanation, when the code has one,
// in a paragraph of its own before the engine's text.
QString explainedEngineError(int code, const QString& text);

} // namespace rt
