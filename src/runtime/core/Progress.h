#pragma once

// How far a long piece of work has come. The work tells its progress object
// now and then (as often as it likes: the object decides what to show and
// when); a null progress object means nobody is watching.

#include <QtGlobal>

namespace rt {

class Progress {
public:
    virtual ~Progress() = default;
    // done units so far; total when known, else -1.
    virtual void advance(qint64 done, qint64 total) = 0;
};

inline void advance(Progress* p, qint64 done, qint64 total = -1)
{
    if (p)
        p->advance(done, total);
}

} // namespace rt
