#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <QStringList>
#include <QVariant>

#include <functional>
#include <ostream>

namespace rt {
class Connection;
}

// Readable values in test failure messages.
void PrintTo(const QString& s, std::ostream* os);
void PrintTo(const QStringList& l, std::ostream* os);
void PrintTo(const QVariant& v, std::ostream* os);

namespace test {

// A fresh temporary folder that is also the process's current directory for
// the lifetime of the object (the program looks up its files there).
class ScopedWorkDir {
public:
    ScopedWorkDir();
    ~ScopedWorkDir();
    ScopedWorkDir(const ScopedWorkDir&) = delete;
    ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Makes a new register at path with the schema the administrator's tool
// uses, then lets seed add the rows a test starts with.
void createRegister(const QString& path, const std::function<void(rt::Connection&)>& seed = {});

// Writes bytes to a file, failing the test on error.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

} // namespace test
