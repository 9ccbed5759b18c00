#pragma once

#include <QUrl>

#include <functional>

namespace rt {

// Hands web and mail links to the desktop's own programs (the default browser,
// the mail program). A link that cannot be opened is not reported. Tests set
// opener to see the links instead of opening them.
class Shell {
public:
    static bool open(const QUrl& url) { return opener(url); }
    static std::function<bool(const QUrl&)> opener;
};

} // namespace rt
