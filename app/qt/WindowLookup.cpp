#include "WindowLookup.h"

#include "platform/windowlookup_x11.h"

#include <QGuiApplication>

#include <cstdlib>
#include <functional>

namespace app
{

namespace
{

// The look-up, bound on the calling thread to the connection it is to use, to be run on any.
std::function<std::uintptr_t()> lookUp(const std::string &title)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return [title] { return platform::findTopLevelWindow(title); };
    // Qt's connection is to the display that DISPLAY names, on its screen.
    int screen = 0;
    char *host = nullptr;
    int display = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    std::free(host);
    // An XCB connection may be used from any thread; the replies are the asker's.
    return [connection = x11->connection(), screen, title] {
        return platform::findTopLevelWindowOn(connection, screen, title);
    };
}

} // namespace

std::uintptr_t findWindowOnDisplay(const std::string &title)
{
    return lookUp(title)();
}

EarlyWindowLookup::EarlyWindowLookup(std::string title)
    : title_(std::move(title)), begun_(std::chrono::steady_clock::now()),
      found_(std::async(std::launch::async, lookUp(title_)).share())
{
}

std::uintptr_t EarlyWindowLookup::operator()(const std::string &title)
{
    if (title != title_ || std::chrono::steady_clock::now() - begun_ > std::chrono::seconds(1))
        return findWindowOnDisplay(title);
    return found_.get();
}

} // namespace app
