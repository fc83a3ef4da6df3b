#pragma once
// The program's argument list with the browser engine's switches added, for QApplication: the
// engine reads its switches from the program's arguments. The environment would carry them on
// to every program the launcher starts (the game client, the system browser). Where the player
// has put switches for the engine into the environment (QTWEBENGINE_CHROMIUM_FLAGS), Qt reads
// only those, so the launcher's go before them there; the programs the launcher starts get the
// environment as it was before (platform::keepStartEnvironment).
#include <string>
#include <vector>

class EngineArguments
{
public:
    enum class SetUp {
        // Chromium's own process set-up, for reference programs.
        ChromiumDefaults,
        // The launcher's: one renderer serves every page of a site, so that the two panes, two
        // pages of the server's web site, share one renderer process; and no OpenGL, for the
        // panes are drawn in software (see WebViewPlugin.cpp).
        Launcher,
    };

    // Before QApplication, while the program has one thread: also sets Qt::AA_ShareOpenGLContexts,
    // which the engine needs set before the application is made.
    EngineArguments(int argc, char **argv, SetUp setUp = SetUp::Launcher);
    EngineArguments(const EngineArguments &) = delete;
    EngineArguments &operator=(const EngineArguments &) = delete;

    // For QApplication, which keeps both for its whole life.
    int &argc() { return argc_; }
    char **argv() { return pointers_.data(); }

    // The engine's switches, after the program's own arguments.
    static std::vector<std::string> switches(SetUp setUp);

    // Once the engine is up: takes back the OpenGL setting made for it, which Qt has read by
    // then, so that the programs the launcher starts draw as they would.
    static void engineStarted();

private:
    std::vector<std::string> values_;
    std::vector<char *> pointers_;
    int argc_ = 0;
};
