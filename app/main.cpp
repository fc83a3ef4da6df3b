// The launcher: started from the game client's folder, it takes nothing from its command line.
#include "FontConfigLoad.h"
#include "Form1.h"
#include "LauncherCore.h"
#include "extras/EngineArguments.h"

#include <QApplication>

#include <cstdlib>
#include <optional>

int main(int argc, char **argv)
{
    EngineArguments arguments(argc, argv);
    // After the engine's arguments, which change the environment that fontconfig reads.
    FontConfigLoad fontConfig;
    QApplication application(arguments.argc(), arguments.argv());
    QApplication::setApplicationName("kestrin-launcher");
    QApplication::setDesktopFileName("kestrin-launcher");

    fontConfig.wait();
    Form1 form;
    bool loaded = false;
    if (std::optional<std::string> failure = app::RunGuarded([&] { loaded = form.Load(); })) {
        Form1::ShowUnhandledFailure(*failure);
        return 1;
    }
    if (!loaded)
        return 0;
    form.showCentred();
    return application.exec();
}
