#include "NetPanes.h"

#include "config/BuildOptions.h"
#include "extras/Links.h"

namespace win32ui
{
namespace
{

// Posted by Load: taken once the shown window runs its message loop, the probe's first.
constexpr UINT kStartPanesMessage = WM_APP + 0x160;
constexpr UINT kStartProbeMessage = WM_APP + 0x161;

} // namespace

void NetPanes::created(HWND form)
{
    form_ = form;
    // The panel gets only a raw pointer; T is declared before status_, so it is destroyed after
    // it.
    T = std::make_unique<net::WinsockSocket>();
    status_ = std::make_unique<net::Win32StatusPanel>(
        net::Win32StatusControls{controls_[form1::Text1], controls_[form1::Image1],
                                 controls_[form1::Offline], controls_[form1::Online]},
        T.get(), build::ServerAddress);
    Account = std::make_unique<extras::WebBrowserPane>(controls_[form1::Account]);
    ThongBao = std::make_unique<extras::WebBrowserPane>(controls_[form1::ThongBao]);
}

void NetPanes::StartStatusProbe()
{
    // The probe connects once the window has shown: its socket is the first use of the socket
    // library, which is not loaded before. The first frame is the same either way, the prompt
    // picture until a check, and a click comes after the posted start.
    PostMessageA(form_, kStartProbeMessage, 0, 0);
}

void NetPanes::FillServerAddressBox()
{
    status_->FillServerAddressBox();
}

void NetPanes::PointWebPanes()
{
    extras::PointWebPanes(Account.get(), ThongBao.get());
    // The controls come up after the window has shown; they then load the pages kept for them.
    PostMessageA(form_, kStartPanesMessage, 0, 0);
}

void NetPanes::Command6_Click()
{
    status_->Command6_Click();
}

void NetPanes::Command2_Click()
{
    extras::Command2_Click();
}

void NetPanes::Command3_Click()
{
    extras::Command3_Click();
}

bool NetPanes::onMessage(UINT message, WPARAM, LPARAM, LRESULT &result)
{
    if (message == kStartProbeMessage) {
        status_->StartStatusProbe();
    } else if (message == kStartPanesMessage) {
        Account->start();
        ThongBao->start();
    } else {
        return false;
    }
    result = 0;
    return true;
}

bool NetPanes::inPage(HWND window) const
{
    // IsChild accepts descendants at any depth but not the pane window itself.
    return IsChild(controls_[form1::Account], window) ||
           IsChild(controls_[form1::ThongBao], window);
}

bool NetPanes::pageTakesKey(MSG &message) const
{
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST || !inPage(message.hwnd))
        return false;
    for (const extras::WebBrowserPane *pane : {Account.get(), ThongBao.get()})
        if (pane && IsChild(pane->place(), message.hwnd) && pane->translateAccelerator(message))
            return true;
    // Enter and Esc go on below even when the accelerators decline them; other declined keys stay
    // with the caller.
    if (message.wParam != VK_RETURN && message.wParam != VK_ESCAPE)
        return false;
    // Translation comes first so that the key's WM_CHAR is posted; true then tells the caller not
    // to dispatch again.
    TranslateMessage(&message);
    DispatchMessageA(&message);
    return true;
}

} // namespace win32ui
