#pragma once
// The status panel of the Win32 window: the server address box, filled once at start-up, and
// "Check Status", which shows whether the server answers now. What it decides is StatusDecision's
// (StatusCheck.h), over the probe socket T; this binds the window's controls to it.
#include "WinsockSocket.h"
#include "net/StatusCheck.h"
#include "platform/win32.h"

#include <string>

namespace net
{

struct Win32StatusControls {
    HWND Text1, Image1, Offline, Online;
};

// StartStatusProbe, FillServerAddressBox and Command6_Click are StatusDecision's.
class Win32StatusPanel : private StatusPanelView, public StatusDecision
{
public:
    // `serverAddress` is the server this launcher was built for. Once both status pictures have
    // been shown, the one seen is the last check's.
    Win32StatusPanel(const Win32StatusControls &controls, WinsockSocket *T,
                     std::string serverAddress);

private:
    void setAddressText(const std::string &text) override;
    void showOutcome(bool online) override;

    Win32StatusControls c_;
};

} // namespace net
