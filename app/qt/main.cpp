// The launcher: started from the game client's folder, it takes from its command line only
// --wine PATH, the Wine to run a Windows client with, and --help and --version, which print and
// end before any window or store work.
#include "ClientFolderChooser.h"
#include "CommandLine.h"
#include "DisplayRequired.h"
#include "EngineArguments.h"
#include "FontConfigLoad.h"
#include "Form1.h"
#include "FormLooks.h"
#include "ScreenFit.h"
#include "SessionBus.h"
#include "app/core/ClientFolders.h"
#include "app/core/LauncherCore.h"
#include "platform/process.h"

#include <QApplication>

#include <functional>
#include <memory>
#include <optional>

namespace
{

// A start-up step; a failure that it does not handle ends the launcher with its message.
int guardedStep(const std::function<bool()> &step)
{
    bool goOn = false;
    if (std::optional<std::string> failure = app::RunGuarded([&] { goOn = step(); })) {
        app::Form1::ShowUnhandledFailure(*failure);
        return 1;
    }
    return goOn ? -1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::string wine;
    if (int code = app::answerCommandLine(argc, argv, wine); code >= 0)
        return code;
    // Before anything of the launcher's own changes it: the client and the browser opener get
    // the environment the launcher was started with.
    platform::keepStartEnvironment();
    // The launcher's own WINE, which the client's environment does not get: it overrides $WINE
    // and the Wine of the client's prefix, as WINE does.
    if (!wine.empty())
        setenv("WINE", wine.c_str(), 1);
    app::skipBusStartThatCannotSucceed();
    // Outside a client folder, the search of the home folder runs while the application is built.
    app::ClientFolderDecision clientFolder;
    EngineArguments arguments(argc, argv);
    // After the engine's arguments, which change the environment that fontconfig reads.
    FontConfigLoad fontConfig;
    std::unique_ptr<QApplication> application;
    {
        app::DisplayRequired display;
        application =
            app::makeApplication(arguments.argc(), arguments.argv(), app::Form1::FormSize);
    }
    QApplication::setApplicationName("kestrin-launcher");
    QApplication::setDesktopFileName("kestrin-launcher");

    fontConfig.wait();
    app::useFormFamily(fontConfig.formFamily());
    // The form is built while a search of the home folder may still run; it reads and writes
    // nothing. Outside a client folder the launcher then goes to one, before Load writes anything.
    app::Form1 form;
    if (int code = guardedStep([&] { return app::goToClientFolder(clientFolder); }); code >= 0)
        return code;
    if (int code = guardedStep([&form] { return form.Load(); }); code >= 0)
        return code;
    form.showCentred();
    return application->exec();
}
