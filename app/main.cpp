// The launcher: started from the game client's folder, it takes nothing from its command line.
#include "FontConfigLoad.h"
#include "Form1.h"
#include "extras/EngineArguments.h"
#include "platform/process.h"

#include <QApplication>

#include <cstdlib>
#include <exception>

int main(int argc, char **argv)
{
    // Before anything of the launcher's own changes it: the client and the browser opener get
    // the environment the launcher was started with.
    platform::keepStartEnvironment();
    EngineArguments arguments(argc, argv);
    // After the engine's arguments, which change the environment that fontconfig reads.
    FontConfigLoad fontConfig;
    QApplication application(arguments.argc(), arguments.argv());
    QApplication::setApplicationName("kestrin-launcher");
    QApplication::setDesktopFileName("kestrin-launcher");

    fontConfig.wait();
    Form1 form;
    try {
        if (!form.Load())
            return 0;
    } catch (const std::exception &failure) {
        Form1::ShowUnhandledFailure(failure.what());
        return 1;
    } catch (...) {
        Form1::ShowUnhandledFailure("a failure of unknown kind");
        return 1;
    }
    form.showCentred();
    return application.exec();
}
