#include "Win32StatusPanel.h"

#include "GetIP.h"
#include "StatusCheck.h"

namespace net
{

Win32StatusPanel::Win32StatusPanel(const Win32StatusControls &controls, WinsockSocket *T,
                                   std::string serverAddress)
    : c_(controls), T_(T), serverAddress_(std::move(serverAddress))
{
    // The three pictures lie in one place: each is clipped by those above it, and Online lies
    // directly above Offline, whatever order the window made them in.
    for (HWND picture : {c_.Image1, c_.Offline, c_.Online})
        SetWindowLongA(picture, GWL_STYLE, GetWindowLongA(picture, GWL_STYLE) | WS_CLIPSIBLINGS);
    SetWindowPos(c_.Offline, c_.Online, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void Win32StatusPanel::StartStatusProbe()
{
    T_->RemoteHost = GetIP(serverAddress_);
    T_->RemotePort = StatusProbePortNumber();
    T_->Connect();
}

void Win32StatusPanel::FillServerAddressBox()
{
    SetWindowTextA(c_.Text1, GetIP(serverAddress_).c_str());
}

void Win32StatusPanel::Command6_Click()
{
    // The pictures only change their visibility: once both status pictures have been shown,
    // both stay visible.
    ShowWindow(CheckShowsOnline(T_->State()) ? c_.Online : c_.Offline, SW_SHOW);
    ShowWindow(c_.Image1, SW_HIDE);
}

} // namespace net
