// main() of the window tests: GoogleTest inside a QApplication on the test's X display.
#include "app/qt/EngineArguments.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("KRL_WEBVIEW_DIR", KRL_WEBVIEW_BUILD_DIR); // the window in the test's own process
    // A runtime folder of the test program's own, where the window's single-instance lock lives:
    // test programs that run side by side, or a launcher of the user's, do not see each other.
    QTemporaryDir runtime;
    if (runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    EngineArguments arguments(argc, argv); // the launcher's browser engine set-up
    QApplication application(arguments.argc(), arguments.argv());
    QApplication::setQuitOnLastWindowClosed(false); // tests close windows of their own
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
