#include <gtest/gtest.h>

#include <QApplication>

// Every test executable runs inside one QApplication (offscreen under CTest),
// so widget, model and dialog code can be exercised like in the program.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
