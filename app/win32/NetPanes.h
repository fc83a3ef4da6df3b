#pragma once
// The status probe (the socket control T with Command6 "Check Status" and the three pictures), the
// web panes Account and ThongBao, and the links Command2 "Home Page" and Command3 "Forum" of the
// Win32 window: the one place where the window hands them their work. Each pane is a child window
// at its place in the form, ready to host the system's web browser control.
//
// Until the probe, the panes and the links are built for Windows, the panes stay empty, the
// probe is not started, the pictures keep their start state and the three buttons do nothing;
// the address box keeps the server's address it was created with.
#include "FormBuilder.h"

namespace win32ui
{

class NetPanes
{
public:
    explicit NetPanes(const Controls &controls) : controls_(controls) {}

    // The window and all its controls exist, the window is not shown yet.
    void created(HWND form) { form_ = form; }

    // Load's steps, in this order.
    void StartStatusProbe();
    void FillServerAddressBox();
    void PointWebPanes();

    void Command6_Click(); // Check Status
    void Command2_Click(); // Home Page
    void Command3_Click(); // Forum

    // A window message for the probe's socket or the panes; true when it was one.
    bool onMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result);

private:
    HWND form_ = nullptr;
    const Controls &controls_;
};

} // namespace win32ui
