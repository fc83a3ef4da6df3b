#pragma once
// The status probe (the socket control T with Command6 "Check Status" and the three pictures), the
// web panes Account and ThongBao, and the links Command2 "Home Page" and Command3 "Forum" of the
// Win32 window: the one place where the window hands them their work. Each pane is a child window
// at its place in the form, hosting the system's web browser control.
#include "FormBuilder.h"
#include "WebBrowserPane.h"
#include "Win32StatusPanel.h"
#include "WinsockSocket.h"

#include <memory>

namespace win32ui
{

class NetPanes
{
public:
    explicit NetPanes(const Controls &controls) : controls_(controls) {}

    // The window and all its controls exist, the window is not shown yet: makes the socket and
    // the panes. The panes' web browser controls come up once the window has shown.
    void created(HWND form);

    // Load's steps, in this order. The probe and the panes start once the window has shown.
    void StartStatusProbe();
    void FillServerAddressBox();
    void PointWebPanes();

    void Command6_Click(); // Check Status
    void Command2_Click(); // Home Page
    void Command3_Click(); // Forum

    // A window message for the probe's socket or the panes; true when it was one. The socket and
    // the web browser controls have windows of their own; the form only hands on the messages
    // that start the probe and bring the controls up.
    bool onMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result);

    // Whether the window is inside one of the panes: the page shown there.
    bool inPage(HWND window) const;
    // A key for a window inside a pane, before the form's dialog keys: true when the page has
    // taken it (its browser's accelerators and Tab among its links), or when it is Enter or Esc,
    // which go to the page's window and never to the form.
    bool pageTakesKey(MSG &message) const;

private:
    HWND form_ = nullptr;
    const Controls &controls_;
    std::unique_ptr<net::WinsockSocket> T;
    std::unique_ptr<net::Win32StatusPanel> status_;
    std::unique_ptr<extras::WebBrowserPane> Account, ThongBao;
};

} // namespace win32ui
