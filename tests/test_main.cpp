// Runs every test inside a QApplication, so that coroutines, timers and widgets have an event loop.
// Widget and logic tests use the offscreen platform unless a test run chose one.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whatever a test leaves in the program's data folder (settings, gallery copies and their
    // clean-up) stays in a folder of the run's own, never in the user's.
    QTemporaryDir data;
    if (qEnvironmentVariableIsEmpty("APPDATA")) qputenv("APPDATA", data.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
