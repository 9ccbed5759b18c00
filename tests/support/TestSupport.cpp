#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

namespace test {

ScopedWorkDir::ScopedWorkDir() : previous_(QDir::currentPath())
{
    if (!dir_.isValid() || !QDir::setCurrent(dir_.path()))
        ADD_FAILURE() << "cannot make a temporary working directory";
}

ScopedWorkDir::~ScopedWorkDir()
{
    QDir::setCurrent(previous_);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return f.readAll();
}

} // namespace test
