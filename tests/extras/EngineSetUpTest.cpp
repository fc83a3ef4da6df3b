// The browser engine's set-up: the switches put on the program's argument list, and, in the real
// window with the real engine and a real HTTP server on loopback, what they and the software
// drawing bring: one renderer process for the two pages of the server's web site, and a
// top-level window that stays the one it was from its first frame on.
#include "app/qt/EngineArguments.h"
#include "app/qt/WebPane.h"
#include "config/BuildOptions.h"
#include "tests/support/TinyHttpServer.h"
#include "tests/support/WindowFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr const char *kGlIntegration = "QT_XCB_GL_INTEGRATION";
constexpr const char *kChromiumFlags = "QTWEBENGINE_CHROMIUM_FLAGS";

std::vector<std::string> argumentsOf(EngineArguments &arguments)
{
    std::vector<std::string> words(arguments.argv(), arguments.argv() + arguments.argc());
    EXPECT_EQ(arguments.argv()[arguments.argc()], nullptr);
    return words;
}

// Puts back an environment variable as it was.
class SavedVariable
{
public:
    explicit SavedVariable(const char *name) : name_(name)
    {
        if (const char *value = std::getenv(name))
            value_ = value;
    }
    ~SavedVariable()
    {
        if (value_)
            setenv(name_, value_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char *name_;
    std::optional<std::string> value_;
};

TEST(EngineArgumentsTest, SwitchesComeAfterTheProgramsOwnArgumentsAndTheEnginesMark)
{
    SavedVariable saved(kGlIntegration), savedFlags(kChromiumFlags);
    unsetenv(kChromiumFlags);
    const bool root = geteuid() == 0;
    char program[] = "kestrin-launcher", style[] = "-style", fusion[] = "fusion";
    char *argv[] = {program, style, fusion, nullptr};
    struct {
        EngineArguments::SetUp setUp;
        std::vector<std::string> engineSwitches;
    } const cases[] = {
        {EngineArguments::SetUp::Launcher, {"--process-per-site", "--no-unsandboxed-zygote"}},
        {EngineArguments::SetUp::ChromiumDefaults, {}},
    };
    for (const auto &row : cases) {
        EngineArguments arguments(3, argv, row.setUp);
        std::vector<std::string> expected = {program, style, fusion, "--webEngineArgs"};
        expected.insert(expected.end(), row.engineSwitches.begin(), row.engineSwitches.end());
        // Chromium's sandbox is off only as root, where it cannot run.
        if (root)
            expected.push_back("--no-sandbox");
        EXPECT_EQ(argumentsOf(arguments), expected);
    }
}

TEST(EngineArgumentsTest, SwitchesJoinAPlayersOwnInTheEnvironmentBeforeThem)
{
    SavedVariable saved(kChromiumFlags), savedGl(kGlIntegration);
    char program[] = "kestrin-launcher";
    char *argv[] = {program, nullptr};
    setenv(kChromiumFlags, "--renderer-process-limit=3", 1);
    EngineArguments arguments(1, argv, EngineArguments::SetUp::Launcher);
    // Qt reads the environment then, and not the arguments.
    EXPECT_EQ(argumentsOf(arguments), std::vector<std::string>{program});
    const std::string expected = std::string("--process-per-site --no-unsandboxed-zygote ") +
                                 (geteuid() == 0 ? "--no-sandbox " : "") +
                                 "--renderer-process-limit=3";
    ASSERT_NE(std::getenv(kChromiumFlags), nullptr);
    EXPECT_EQ(std::getenv(kChromiumFlags), expected);
}

TEST(EngineArgumentsTest, OpenGlSettingLastsUntilTheEngineIsUpAndAPlayersOwnStays)
{
    SavedVariable saved(kGlIntegration);
    char program[] = "kestrin-launcher";
    char *argv[] = {program, nullptr};

    unsetenv(kGlIntegration);
    EngineArguments(1, argv, EngineArguments::SetUp::ChromiumDefaults);
    EXPECT_EQ(std::getenv(kGlIntegration), nullptr);
    EngineArguments(1, argv, EngineArguments::SetUp::Launcher);
    ASSERT_NE(std::getenv(kGlIntegration), nullptr);
    EXPECT_STREQ(std::getenv(kGlIntegration), "none");
    EngineArguments::engineStarted();
    EXPECT_EQ(std::getenv(kGlIntegration), nullptr); // not passed on to programs started later

    setenv(kGlIntegration, "xcb_egl", 1);
    EngineArguments(1, argv, EngineArguments::SetUp::Launcher);
    EngineArguments::engineStarted();
    ASSERT_NE(std::getenv(kGlIntegration), nullptr);
    EXPECT_STREQ(std::getenv(kGlIntegration), "xcb_egl");
}

class EngineSetUpTest : public WindowFixture
{
protected:
    QWebEngineView *view(const char *name)
    {
        return qobject_cast<QWebEngineView *>(control<WebPane>(name)->view());
    }
};

TEST_F(EngineSetUpTest, TwoPagesOfTheSiteShareOneRendererInAWindowThatStays)
{
    TinyHttpServer site(
        {{"/center.html", "<html><head><title>News</title></head><body>Server is up</body></html>"},
         {"/vote.html", "<html><head><title>Vote</title></head><body>Vote</body></html>"}});
    if (!site.listen(QHostAddress(build::WebSiteHost), 80))
        GTEST_SKIP() << "cannot listen on the web site's port 80: "
                     << site.errorString().toStdString();
    WId firstWindow = 0;
    QObject::connect(&form, &app::Form1::activated, [&] { firstWindow = form.winId(); });
    startWithPanes();
    ASSERT_TRUE(waitFor(
        [&] { return view("Account")->title() == "News" && view("ThongBao")->title() == "Vote"; }));
    const qint64 renderer = view("Account")->page()->renderProcessPid();
    EXPECT_NE(renderer, 0);
    EXPECT_EQ(view("ThongBao")->page()->renderProcessPid(), renderer);
    EXPECT_NE(renderer, QCoreApplication::applicationPid());
    // Neither destroyed and made anew as the views arrived, nor drawn with OpenGL.
    EXPECT_NE(firstWindow, 0u);
    EXPECT_EQ(form.winId(), firstWindow);
    QFile maps("/proc/self/maps");
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("_dri.so") || mapped.contains("libGLX_mesa"));
    EXPECT_EQ(std::getenv(kGlIntegration), nullptr);
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
