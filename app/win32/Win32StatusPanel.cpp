#include "Win32StatusPanel.h"

namespace net
{

Win32StatusPanel::Win32StatusPanel(const Win32StatusControls &controls, WinsockSocket *T,
                                   std::string serverAddress)
    : StatusDecision(*this, *T, std::move(serverAddress)), c_(controls)
{
    // The three pictures lie in one place: each is clipped by those above it. Online starts
    // directly above Offline, whatever order the window made them in; an outcome shown later
    // is raised above the other.
    for (HWND picture : {c_.Image1, c_.Offline, c_.Online})
        SetWindowLongA(picture, GWL_STYLE, GetWindowLongA(picture, GWL_STYLE) | WS_CLIPSIBLINGS);
    SetWindowPos(c_.Offline, c_.Online, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void Win32StatusPanel::setAddressText(const std::string &text)
{
    // The window makes the box with the server's address in it, which the look-up gives back
    // as it is: set again, the box would redraw and notify for nothing before the window shows.
    std::string current(static_cast<std::size_t>(GetWindowTextLengthA(c_.Text1)) + 1, '\0');
    current.resize(static_cast<std::size_t>(
        GetWindowTextA(c_.Text1, current.data(), static_cast<int>(current.size()))));
    if (current != text)
        SetWindowTextA(c_.Text1, text.c_str());
}

void Win32StatusPanel::showOutcome(bool online)
{
    // Once both status pictures have been shown, both stay visible; the latest outcome lies on
    // top, so that the picture seen is the last check's.
    HWND picture = online ? c_.Online : c_.Offline;
    SetWindowPos(picture, HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    ShowWindow(picture, SW_SHOW);
    ShowWindow(c_.Image1, SW_HIDE);
}

} // namespace net
