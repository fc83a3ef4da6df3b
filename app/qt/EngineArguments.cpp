#include "EngineArguments.h"

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{

// Qt's X11 OpenGL setting, read on the first use of OpenGL: the engine's start.
constexpr const char *kGlIntegration = "QT_XCB_GL_INTEGRATION";
// Switches for the engine in the environment, which Qt then reads instead of the arguments.
constexpr const char *kChromiumFlags = "QTWEBENGINE_CHROMIUM_FLAGS";

} // namespace

std::vector<std::string> EngineArguments::switches(SetUp setUp)
{
    std::vector<std::string> result;
    if (setUp == SetUp::Launcher) {
        result.push_back("--process-per-site");
        // The zygote for unsandboxed helper processes: the panes start none (their renderer
        // comes from the sandboxed zygote, the network service runs in the browser process), so
        // it would only hold memory, about 6 MiB. A helper that needs it is started directly.
        result.push_back("--no-unsandboxed-zygote");
    }
    // Chromium's sandbox cannot run as root; only then is it turned off.
    if (geteuid() == 0)
        result.push_back("--no-sandbox");
    return result;
}

EngineArguments::EngineArguments(int argc, char **argv, SetUp setUp)
{
    for (int i = 0; i < argc; ++i)
        values_.push_back(argv[i]);
    if (const char *flags = std::getenv(kChromiumFlags)) {
        // The player's switches come last, so that theirs win where both name one; without the
        // launcher's, a run as root would not start the engine at all.
        std::string joined;
        for (const std::string &value : switches(setUp))
            joined += value + ' ';
        setenv(kChromiumFlags, (joined + flags).c_str(), 1);
    } else {
        // The engine takes the arguments after this one as its own.
        values_.push_back("--webEngineArgs");
        for (std::string &value : switches(setUp))
            values_.push_back(std::move(value));
    }
    for (std::string &value : values_)
        pointers_.push_back(value.data());
    argc_ = static_cast<int>(pointers_.size());
    pointers_.push_back(nullptr);
    // A player's own choice stands.
    if (setUp == SetUp::Launcher)
        setenv(kGlIntegration, "none", 0);
    // What the engine asks of the application, which only takes it before it is made: the engine's
    // library, loaded later, then finds the shared context made and neither warns nor sets it late.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void EngineArguments::engineStarted()
{
    if (const char *value = std::getenv(kGlIntegration); value && std::strcmp(value, "none") == 0)
        unsetenv(kGlIntegration);
}
