#include "runtime/ui/Shell.h"

#include <QDesktopServices>

namespace rt {

std::function<bool(const QUrl&)> Shell::opener = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
};

} // namespace rt
