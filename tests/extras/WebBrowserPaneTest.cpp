// The Win32 web panes under Wine, against a real HTTP server on the web site's loopback address.
//
// What this cannot see: Wine here has no HTML engine (the tests run with mshtml turned off, and
// Debian ships none for it), so no page is ever drawn, and the control's own error page for a
// site that is down cannot be looked at either. What it does see: the system's web browser
// control hosted in the panes, the URL each pane navigates to and in which order (the control's
// BeforeNavigate2 event through its connection point, and its LocationURL), the requests the
// server receives, the control's NavigateError for a site that is down, and that the launcher
// neither waits for a page nor shows a message.
#include "app/win32/WebBrowserPane.h"
#include "config/BuildOptions.h"
#include "extras/Links.h"
#include "platform/win32.h"
#include "tests/support/WinHttpServer.h"
#include "tests/support/WinMessageLoop.h"

#include <exdisp.h>
#include <exdispid.h>
#include <gtest/gtest.h>
#include <ole2.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace
{

std::string narrow(const wchar_t *text)
{
    std::string result;
    for (; text && *text; ++text)
        result += static_cast<char>(*text);
    return result;
}

// What the panes' controls report, in order: "Account before http://...".
class Events
{
public:
    void add(std::string event)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(event));
    }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    bool has(const std::string &event)
    {
        auto list = all();
        return std::find(list.begin(), list.end(), event) != list.end();
    }

private:
    std::mutex mutex_;
    std::vector<std::string> events_;
};

// The control's DWebBrowserEvents2, advised through its connection point.
class EventSink : public IDispatch
{
public:
    EventSink(IWebBrowser2 *browser, std::string pane, Events &events)
        : pane_(std::move(pane)), events_(events)
    {
        IConnectionPointContainer *container = nullptr;
        if (SUCCEEDED(browser->QueryInterface(IID_IConnectionPointContainer,
                                              reinterpret_cast<void **>(&container)))) {
            container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point_);
            container->Release();
        }
        if (point_)
            point_->Advise(this, &cookie_);
    }
    ~EventSink()
    {
        if (point_) {
            point_->Unadvise(cookie_);
            point_->Release();
        }
    }
    bool advised() const { return cookie_ != 0; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override
    {
        return E_NOTIMPL;
    }
    // The arguments come last first: BeforeNavigate2(pDisp, URL, ...) has URL at 5 of 7,
    // NavigateError(pDisp, URL, Frame, StatusCode, Cancel) at 3 of 5.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS *arguments,
                                     VARIANT *, EXCEPINFO *, UINT *) override
    {
        if (id == DISPID_BEFORENAVIGATE2 && arguments->cArgs == 7)
            events_.add(pane_ + " before " + url(arguments->rgvarg[5]));
        else if (id == DISPID_NAVIGATEERROR && arguments->cArgs == 5)
            events_.add(pane_ + " error " + url(arguments->rgvarg[3]));
        return S_OK;
    }

private:
    static std::string url(const VARIANT &argument)
    {
        const VARIANT *value =
            argument.vt == (VT_BYREF | VT_VARIANT) ? argument.pvarVal : &argument;
        return value->vt == VT_BSTR ? narrow(value->bstrVal) : "?";
    }
    std::string pane_;
    Events &events_;
    IConnectionPoint *point_ = nullptr;
    DWORD cookie_ = 0;
};

// The visible top-level windows of this process other than `form`: a message box would be one.
struct WindowSearch {
    HWND form;
    int count;
};

BOOL CALLBACK countOther(HWND window, LPARAM data)
{
    auto *search = reinterpret_cast<WindowSearch *>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && window != search->form && IsWindowVisible(window))
        ++search->count;
    return TRUE;
}

int otherWindows(HWND form)
{
    WindowSearch search{form, 0};
    EnumWindows(countOther, reinterpret_cast<LPARAM>(&search));
    return search.count;
}

// A form with the two panes' places, as the window has them, the panes in them and a sink on each.
const std::string kSite = std::string("http://") + build::WebSiteHost;

class PanesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = CreateWindowExA(0, "STATIC", "panes", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                               560, 640, nullptr, nullptr, nullptr, nullptr);
        HWND frame =
            CreateWindowExA(0, "BUTTON", "Please Vote ", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 7, 0,
                            521, 120, form, nullptr, nullptr, nullptr);
        accountPlace = place(form, 7, 128, 521, 281);
        thongBaoPlace = place(frame, 8, 18, 505, 97);
        Account = std::make_unique<extras::WebBrowserPane>(accountPlace);
        ThongBao = std::make_unique<extras::WebBrowserPane>(thongBaoPlace);
        // Not shown: the controls load their pages all the same, and a shown window costs
        // seconds to close on an X display without a window manager.
    }
    // Brings the controls up and listens to their events.
    void startPanes()
    {
        Account->start();
        ThongBao->start();
        ASSERT_NE(Account->browser(), nullptr) << "no web browser control in this system";
        ASSERT_NE(ThongBao->browser(), nullptr);
        accountSink = std::make_unique<EventSink>(Account->browser(), "Account", events);
        thongBaoSink = std::make_unique<EventSink>(ThongBao->browser(), "ThongBao", events);
        ASSERT_TRUE(accountSink->advised() && thongBaoSink->advised());
    }
    void TearDown() override
    {
        accountSink.reset();
        thongBaoSink.reset();
        Account.reset();
        ThongBao.reset();
        DestroyWindow(form);
    }
    static HWND place(HWND parent, int x, int y, int w, int h)
    {
        return CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent, nullptr,
                               nullptr, nullptr);
    }
    static std::string location(extras::WebBrowserPane &pane)
    {
        BSTR url = nullptr;
        pane.browser()->get_LocationURL(&url);
        std::string result = narrow(url);
        SysFreeString(url);
        return result;
    }

    // Once the server has both requests and answers them, each pane ends at its own page, and
    // no window of its own has come up.
    void expectPagesLoaded(WinHttpServer &site)
    {
        ASSERT_TRUE(
            pumpUntil([&] { return site.asked("/center.html") && site.asked("/vote.html"); }));
        site.release();
        pumpUntil([&] { return location(*Account) != "" && location(*ThongBao) != ""; }, 3000);
        EXPECT_EQ(location(*Account), kSite + "/center.html");
        EXPECT_EQ(location(*ThongBao), kSite + "/vote.html");
        EXPECT_EQ(otherWindows(form), 0);
    }

    HWND form = nullptr, accountPlace = nullptr, thongBaoPlace = nullptr;
    std::unique_ptr<extras::WebBrowserPane> Account, ThongBao;
    Events events;
    std::unique_ptr<EventSink> accountSink, thongBaoSink;
};

TEST_F(PanesTest, PanesFillTheirPlaces)
{
    startPanes();
    for (auto [pane, place] :
         {std::pair{Account.get(), accountPlace}, {ThongBao.get(), thongBaoPlace}}) {
        RECT inner, outer;
        GetWindowRect(pane->window(), &inner);
        GetWindowRect(place, &outer);
        EXPECT_EQ(GetParent(pane->window()), place);
        EXPECT_TRUE(EqualRect(&inner, &outer));
    }
}

TEST_F(PanesTest, AccountThenThongBaoNavigateToTheirPagesWithoutWaiting)
{
    WinHttpServer site(build::WebSiteHost);
    if (!site.ok())
        GTEST_SKIP() << site.whyNot();
    startPanes();
    extras::PointWebPanes(Account.get(), ThongBao.get());
    // The two navigations began, in this order, and the panes returned before any page came
    // back (the server holds its answers for 20 s or until released).
    EXPECT_EQ(site.answered(), 0);
    EXPECT_EQ(events.all(), (std::vector<std::string>{"Account before " + kSite + "/center.html",
                                                      "ThongBao before " + kSite + "/vote.html"}));
    expectPagesLoaded(site);
}

TEST_F(PanesTest, SiteThatIsDownIsLeftToTheControlAndShowsNoMessage)
{
    startPanes();
    extras::PointWebPanes(Account.get(), ThongBao.get());
    // Nothing listens on the web site's address: the control reports the error to itself.
    EXPECT_TRUE(pumpUntil([&] {
        return events.has("Account error " + kSite + "/center.html") &&
               events.has("ThongBao error " + kSite + "/vote.html");
    }));
    // A message about the error would come from the control after the error itself; nothing
    // tells that none will, so it is given a while.
    pumpFor(300);
    EXPECT_EQ(otherWindows(form), 0);
    EXPECT_TRUE(IsWindow(Account->window()) && IsWindow(ThongBao->window()));
}

// The window points the panes at their pages in Load and brings the controls up once it has
// shown: each control then loads the page kept for it.
TEST_F(PanesTest, PagesPointedAtBeforeTheControlsAreUpLoadOnceTheyAre)
{
    WinHttpServer site(build::WebSiteHost);
    if (!site.ok())
        GTEST_SKIP() << site.whyNot();
    extras::PointWebPanes(Account.get(), ThongBao.get());
    EXPECT_EQ(Account->browser(), nullptr);
    // Nothing tells that a request will not come: the server is given a while to get one.
    pumpFor(300);
    EXPECT_EQ(site.requests(), std::vector<std::string>{});
    Account->start();
    ThongBao->start();
    ASSERT_NE(Account->browser(), nullptr);
    expectPagesLoaded(site);
}

} // namespace
