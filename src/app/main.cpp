#include "app/startup/Program.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Program program;
    return program.run();
}
