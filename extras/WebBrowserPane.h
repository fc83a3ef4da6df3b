#pragma once
// A web pane of the Win32 window: the system's web browser control, hosted through the
// system's own control host (atl.dll, loaded at run time), so the launcher ships no framework.
// Navigate() returns at once; the page loads inside the control, which shows its own error page
// when the site is down. Where the system offers no web browser control, the pane stays an empty
// window and Navigate() does nothing: the launcher goes on without it and shows no message.
#include "platform/win32.h"

#include <string>

struct IWebBrowser2;

namespace extras
{

class WebBrowserPane
{
public:
    // Hosts the control in `place`, a child window of the form, filling it.
    explicit WebBrowserPane(HWND place);
    ~WebBrowserPane();
    WebBrowserPane(const WebBrowserPane &) = delete;
    WebBrowserPane &operator=(const WebBrowserPane &) = delete;

    void Navigate(const std::string &url);

    // The control, or null where the system has none (the pane then stays empty).
    IWebBrowser2 *browser() const { return browser_; }
    HWND window() const { return host_; }

private:
    HWND host_ = nullptr;
    IWebBrowser2 *browser_ = nullptr;
};

// Start-up: Account, then ThongBao, is pointed at its page.
void PointWebPanes(WebBrowserPane *Account, WebBrowserPane *ThongBao);

} // namespace extras
