#include "WindowLookup.h"

#include "platform/windowlookup_x11.h"

#include <QGuiApplication>

#include <cstdlib>

namespace app
{

std::uintptr_t findWindowOnDisplay(const std::string &title)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return platform::findTopLevelWindow(title);
    // Qt's connection is to the display that DISPLAY names, on its screen.
    int screen = 0;
    char *host = nullptr;
    int display = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    std::free(host);
    return platform::findTopLevelWindowOn(x11->connection(), screen, title);
}

} // namespace app
