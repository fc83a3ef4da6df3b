#pragma once
// A web pane of the Win32 window: the system's web browser control, hosted through the
// system's own control host (atl.dll, loaded at run time), so the launcher ships no framework.
// Navigate() returns at once; the page loads inside the control, which shows its own error page
// when the site is down. Where the system offers no web browser control, the pane shows a short
// text saying so in place of its page, Navigate() does nothing, and the launcher goes on.
#include "platform/win32.h"

#include <string>

struct IWebBrowser2;

namespace extras
{

class WebBrowserPane
{
public:
    // The pane in `place`, a child window of the form; the control is put in by start().
    explicit WebBrowserPane(HWND place) : place_(place) {}
    ~WebBrowserPane();
    WebBrowserPane(const WebBrowserPane &) = delete;
    WebBrowserPane &operator=(const WebBrowserPane &) = delete;

    // Navigates the control to the URL; before start() the pane keeps the URL for it.
    void Navigate(const std::string &url);

    // Puts the web browser control into the pane's place, filling it, and navigates it to the
    // URL kept so far. The window calls it once it is shown, so that it never waits for the
    // control to come up.
    void start();

    // The control, or null before start() and where the system has none.
    IWebBrowser2 *browser() const { return browser_; }
    HWND window() const { return host_; }
    HWND place() const { return place_; }
    // The text shown in place of the page where there is no control; null otherwise.
    HWND unavailable() const { return unavailable_; }

    // A key for a window inside the pane, offered to the control first, as a host of it does:
    // true when the control has taken it (Tab among the page's links and fields, its shortcuts).
    bool translateAccelerator(MSG &message) const;

private:
    HWND place_;
    HWND host_ = nullptr;
    HWND unavailable_ = nullptr;
    IWebBrowser2 *browser_ = nullptr;
    std::string url_;
};

// Start-up: Account, then ThongBao, is pointed at its page.
void PointWebPanes(WebBrowserPane *Account, WebBrowserPane *ThongBao);

} // namespace extras
