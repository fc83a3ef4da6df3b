// The launcher: started from the game client's folder, it takes from its command line only
// --wine PATH, the Wine to run a Windows client with, and --help and --version, which print and
// end before any window or store work.
#include "ClientFolderChooser.h"
#include "EngineArguments.h"
#include "FontConfigLoad.h"
#include "Form1.h"
#include "FormLooks.h"
#include "ScreenFit.h"
#include "SessionBus.h"
#include "app/core/ClientFolders.h"
#include "app/core/LauncherCore.h"
#include "config/BuildOptions.h"
#include "platform/process.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace
{

const char kHelp[] =
    "Usage: kestrin-launcher [--wine PATH] [--help | --version]\n"
    "\n"
    "Sets up and starts the Kestrin Realm game client, VKR.exe, for the game server at %s.\n"
    "Run it in the client's folder. Started elsewhere, it runs in the client folder chosen\n"
    "last, or in the one client folder found in Wine's prefixes or in ~/Games, or asks for\n"
    "the folder.\n"
    "\n"
    "  --wine PATH  run a Windows client with the Wine program at PATH, as WINE=PATH does\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "See kestrin-launcher(1).\n";

// --help or --version: prints and gives the exit code; otherwise -1.
int printedAndDone(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(kHelp, build::ServerAddress);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("kestrin-launcher %s\n", KRL_PROJECT_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    return -1;
}

// The Wine that --wine PATH (or --wine=PATH) names; the last one given counts. Null without one.
const char *givenWine(int argc, char **argv)
{
    const char *wine = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wine") == 0 && i + 1 < argc)
            wine = argv[++i];
        else if (std::strncmp(argv[i], "--wine=", 7) == 0)
            wine = argv[i] + 7;
    }
    return wine;
}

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
    if (int code = printedAndDone(argc, argv); code >= 0)
        return code;
    // Before anything of the launcher's own changes it: the client and the browser opener get
    // the environment the launcher was started with.
    platform::keepStartEnvironment();
    // The launcher's own WINE, which the client's environment does not get: it overrides $WINE
    // and the Wine of the client's prefix, as WINE does.
    if (const char *wine = givenWine(argc, argv); wine && *wine)
        setenv("WINE", wine, 1);
    app::skipBusStartThatCannotSucceed();
    // Outside a client folder, the search of the home folder runs while the application is built.
    app::ClientFolderDecision clientFolder;
    EngineArguments arguments(argc, argv);
    // After the engine's arguments, which change the environment that fontconfig reads.
    FontConfigLoad fontConfig;
    std::unique_ptr<QApplication> application =
        app::makeApplication(arguments.argc(), arguments.argv(), app::Form1::FormSize);
    QApplication::setApplicationName("kestrin-launcher");
    QApplication::setDesktopFileName("kestrin-launcher");

    fontConfig.wait();
    app::useFormFamily(fontConfig.formFamily());
    // Outside a client folder the launcher first goes to one, before Load writes anything.
    if (int code = guardedStep([&] { return app::goToClientFolder(clientFolder); }); code >= 0)
        return code;
    app::Form1 form;
    if (int code = guardedStep([&form] { return form.Load(); }); code >= 0)
        return code;
    form.showCentred();
    return application->exec();
}
