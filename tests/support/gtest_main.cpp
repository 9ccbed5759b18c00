#include <gtest/gtest.h>

#ifdef TALVEN_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

// Every test executable runs inside one application object: a QApplication
// (offscreen under CTest) for the layers with windows, so widget, model and
// dialog code can be exercised like in the program; a QCoreApplication for
// the layers without them.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
