#pragma once

#include "reports/spreadsheet/Spreadsheet.h"

#include <QFile>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace test {

// Stands in for the desktop's spreadsheet program while it lives: notes the
// workbooks a report shows (and removes them at the end) instead of opening
// them. Set works to false to make opening fail.
class OpenerSpy {
public:
    OpenerSpy() : previous_(reports::Spreadsheet::opener)
    {
        reports::Spreadsheet::opener = [this](const QUrl& url) {
            opened << url.toLocalFile();
            return works;
        };
    }
    ~OpenerSpy()
    {
        reports::Spreadsheet::opener = previous_;
        for (const QString& f : opened)
            QFile::remove(f);
    }
    OpenerSpy(const OpenerSpy&) = delete;
    OpenerSpy& operator=(const OpenerSpy&) = delete;

    QStringList opened;
    bool works = true;

private:
    std::function<bool(const QUrl&)> previous_;
};

} // namespace test
