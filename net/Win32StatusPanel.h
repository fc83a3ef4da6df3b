#pragma once
// The status panel of the Win32 window: the server address box, filled once at start-up, and
// "Check Status", which shows whether the status probe, opened once at start-up towards the
// server, is connected.
#include "WinsockSocket.h"
#include "platform/win32.h"

#include <string>

namespace net
{

struct Win32StatusControls {
    HWND Text1, Image1, Offline, Online;
};

class Win32StatusPanel
{
public:
    // `serverAddress` is the server this launcher was built for. Lays Online above Offline:
    // once both have been shown, Online is the one seen.
    Win32StatusPanel(const Win32StatusControls &controls, WinsockSocket *T,
                     std::string serverAddress);

    // Points the probe at the server's port 80 and starts it, without waiting.
    void StartStatusProbe();
    // Fills the address box from a look-up of its own.
    void FillServerAddressBox();
    // "Check Status".
    void Command6_Click();

private:
    Win32StatusControls c_;
    WinsockSocket *T_;
    std::string serverAddress_;
};

} // namespace net
