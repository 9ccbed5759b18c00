#pragma once

#include "runtime/ui/Dialogs.h"

#include <QString>

namespace test {

// The application title the program sets ("Тальвен", the caption of its
// message boxes), for the lifetime of the object; the previous one comes back.
class ApplicationTitle {
public:
    explicit ApplicationTitle(const QString& title = QStringLiteral("Тальвен"))
        : previous_(rt::Dialogs::applicationTitle())
    {
        rt::Dialogs::setApplicationTitle(title);
    }
    ~ApplicationTitle() { rt::Dialogs::setApplicationTitle(previous_); }
    ApplicationTitle(const ApplicationTitle&) = delete;
    ApplicationTitle& operator=(const ApplicationTitle&) = delete;

private:
    QString previous_;
};

} // namespace test
