/*
 * Puts its own Qt message handler in place for as long as a DisplayRequired object lives. Messages
 * below fatal are queued in a file-level list and handed on in order by the destructor; a fatal
 * one ends the process at once. The handler is a plain function, so the list and the previous
 * handler are shared state, and two objects must not overlap.
 */
#include "DisplayRequired.h"

#include <QMessageLogContext>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace app
{
namespace
{

struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> held;

std::string variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

void holdOrEnd(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", DisplayRequired::noDisplayLine());
        // _Exit runs no destructors or exit handlers, so the held messages are dropped and Qt
        // never reaches its abort().
        std::_Exit(1);
    }
    held.push_back({type, context.category ? context.category : "", text});
}

} // namespace

DisplayRequired::DisplayRequired()
{
    held.clear();
    previousHandler = qInstallMessageHandler(holdOrEnd);
}

DisplayRequired::~DisplayRequired()
{
    // Restored before the replay: otherwise a message logged meanwhile would be appended to the
    // list being walked.
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage &message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        if (previousHandler)
            previousHandler(message.type, context, message.text);
        else
            qt_message_output(message.type, context, message.text);
    }
    held.clear();
}

const char *DisplayRequired::noDisplayLine()
{
    // Built on the first call and kept, so the returned pointer stays valid. With both variables
    // set DISPLAY is named: ":0" and "wayland-0" give "the display :0 cannot be opened".
    static const std::string line = [] {
        const std::string x11 = variable("DISPLAY"), wayland = variable("WAYLAND_DISPLAY");
        if (x11.empty() && wayland.empty())
            return std::string("kestrin-launcher: no display to show the window on: DISPLAY is "
                               "not set");
        return "kestrin-launcher: the display " + (x11.empty() ? wayland : x11) +
               " cannot be opened";
    }();
    return line.c_str();
}

} // namespace app
