#include "Form1.h"

#include "MessageBoxes.h"
#include "app/core/KeyRule.h"
#include "app/core/LauncherCore.h"
#include "config/BuildOptions.h"
#include "extras/SoundSwitch.h"
#include "platform/syserror.h"
#include "platform/visualstyles.h"
#include "settings/PanelHandlers.h"
#include "store/Reg.h"

#include <optional>
#include <vector>

namespace win32ui
{
namespace
{

constexpr const char *kWindowClass = "KestrinLauncherForm1";
// Posted as the window shows: taken once it runs its message loop.
constexpr UINT kCreateToolTipsMessage = WM_APP + 0x150;
// Fixed single border: a caption with the window menu, minimise and close; no resizing, no
// maximise.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;

std::string windowText(HWND window)
{
    std::vector<char> text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1);
    int length = GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    return std::string(text.data(), static_cast<std::size_t>(length));
}

} // namespace

Form1::Form1(HINSTANCE instance) : instance_(instance), builder_(instance)
{
    Initialize();
    // Icon 1 is the program file's, icon 2 the window's.
    WNDCLASSEXA type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = windowProc;
    type.hInstance = instance;
    type.hIcon =
        static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(2), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    type.hIconSm = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(2), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
    type.hCursor = LoadCursor(nullptr, IDC_ARROW);
    type.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    type.lpszClassName = kWindowClass;
    if (!RegisterClassExA(&type))
        platform::throwSystemError("RegisterClassExA", static_cast<int>(GetLastError()));

    // Made where it shows, centred on the screen's work area: moved there later, it would be
    // one more round of requests before the first frame.
    RECT frame{0, 0, builder_.scaled(form1::kClientWidth), builder_.scaled(form1::kClientHeight)};
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    window_ = CreateWindowExA(kExStyle, kWindowClass, form1::kCaption, kStyle,
                              work.left + (work.right - work.left - width) / 2,
                              work.top + (work.bottom - work.top - height) / 2, width, height,
                              nullptr, nullptr, instance, this);
    if (!window_)
        platform::throwSystemError("CreateWindowExA(Form1)", static_cast<int>(GetLastError()));
    // The window's icons are its class's: given again by WM_SETICON, Wine converts them for the
    // X server a second time (about 2 ms on one CPU) and Windows shows nothing more.
    SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(builder_.font(false)), FALSE);
    controls_ = builder_.createControls(window_);
    net_.created(window_);
    // The address box starts with the server's address; start-up may replace it.
    SetWindowTextA(controls_[form1::Text1], build::ServerAddress);

    // The store's format message and a change that cannot be stored show as the launcher's own
    // message boxes.
    auto show = [this](const std::string &prompt) { showMessage({prompt}); };
    Reg::SetMessageSink(show);
    settings::SetPanelMessageSink(show);
}

Form1::~Form1()
{
    Reg::SetMessageSink(nullptr);
    settings::SetPanelMessageSink(nullptr);
    // Gone without being unloaded (a guard, a failure at start): no quit message may be left
    // behind, or the failure's message box would close at once.
    running_ = false;
    if (window_)
        DestroyWindow(window_);
}

void Form1::Initialize()
{
    platform::InitCommonControls();
}

bool Form1::Load()
{
    return app::Load({[this](const app::Message &message) { showMessage(message); },
                      [this] { net_.StartStatusProbe(); }, [this] { net_.FillServerAddressBox(); },
                      [this] { net_.PointWebPanes(); }});
}

void Form1::showCentred()
{
    shown_ = true;
    PostMessageA(window_, kCreateToolTipsMessage, 0, 0);
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
}

int Form1::run()
{
    running_ = true;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (swallowsKey(message))
            continue;
        // Inside a web pane the page has the keys first (Tab among its links and fields); Enter
        // and Esc are its own and never reach the form's dialog keys.
        if (net_.pageTakesKey(message))
            continue;
        if (IsDialogMessageA(window_, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return exitCode_;
}

bool Form1::swallowsKey(const MSG &message) const
{
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        break;
    default:
        return false;
    }
    if (message.hwnd != window_ && !IsChild(window_, message.hwnd))
        return false; // a message box's, or the combo's open list, a window of its own
    const app::Key key = message.wParam == VK_RETURN   ? app::Key::Enter
                         : message.wParam == VK_ESCAPE ? app::Key::Escape
                                                       : app::Key::Other;
    app::KeyPlace place = app::KeyPlace::Form;
    if (SendMessageA(controls_[form1::Combo1], CB_GETDROPPEDSTATE, 0, 0))
        place = app::KeyPlace::ComboList;
    else if (net_.inPage(message.hwnd))
        place = app::KeyPlace::WebPage;
    return app::FormDropsKey(key, place);
}

LRESULT CALLBACK Form1::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The form takes its window with WM_NCCREATE, the first message that carries the form, so
    // that it sees every message from there on, WM_CREATE among them, and not only those after
    // CreateWindowExA has returned. The few before it (WM_GETMINMAXINFO) and those after
    // WM_DESTROY are the system's.
    if (message == WM_NCCREATE) {
        auto *created =
            static_cast<Form1 *>(reinterpret_cast<const CREATESTRUCTA *>(lParam)->lpCreateParams);
        created->window_ = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto *form = reinterpret_cast<Form1 *>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!form || !form->window_)
        return DefWindowProcA(window, message, wParam, lParam);
    return form->handle(message, wParam, lParam);
}

LRESULT Form1::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (net_.onMessage(message, wParam, lParam, result))
        return result;
    switch (message) {
    case WM_COMMAND: {
        int index = FormBuilder::indexOf(reinterpret_cast<HWND>(lParam));
        if (index >= 0)
            onCommand(index, HIWORD(wParam));
        return 0; // IDOK and IDCANCEL from Enter and Esc press nothing
    }
    case WM_HSCROLL:
        guarded([&] { panel_.onScroll(reinterpret_cast<HWND>(lParam), LOWORD(wParam)); });
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        if (HBRUSH brush = colours_.controlColours(reinterpret_cast<HDC>(wParam),
                                                   reinterpret_cast<HWND>(lParam)))
            return reinterpret_cast<LRESULT>(brush);
        break;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE: // the high-contrast mode among them
        colours_.changed(window_);
        break;
    case WM_ACTIVATE:
        // Activate comes once, as the shown window first becomes active; being activated again
        // after the player has been in another program is not Activate.
        if (LOWORD(wParam) == WA_INACTIVE) {
            keepFocus();
            break;
        }
        if (shown_ && !activated_) {
            activated_ = true;
            guarded([this] { Activate(); });
        }
        if (window_ && !HIWORD(wParam)) {
            giveBackFocus();
            return 0;
        }
        break;
    case WM_CLOSE:
        unload(); // the close box acts as Exit
        return 0;
    case kCreateToolTipsMessage:
        builder_.createToolTips(window_, controls_);
        return 0;
    case WM_DESTROY:
        window_ = nullptr;
        if (running_)
            PostQuitMessage(exitCode_);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

void Form1::onCommand(int index, int code)
{
    guarded([&] {
        if (panel_.onCommand(index, code) || code != BN_CLICKED)
            return;
        switch (index) {
        case form1::Command4:
            return Command4_Click();
        case form1::Command5:
            return unload(); // Exit
        case form1::Command1:
            return Command1_Click();
        case form1::Command7:
            return Command7_Click();
        case form1::Command6:
            return net_.Command6_Click();
        case form1::Command2:
            return net_.Command2_Click();
        case form1::Command3:
            return net_.Command3_Click();
        default:
            return; // the pictures do nothing
        }
    });
}

void Form1::Activate()
{
    settings::PanelLoad(panel_);
}

void Form1::keepFocus()
{
    HWND focus = GetFocus();
    if (focus && IsChild(window_, focus))
        focus_ = focus;
}

void Form1::giveBackFocus()
{
    // As a dialog does: the control that had the focus when the window was left (for a message
    // box, the button that showed it) has it again; at first the first stop of the tab order,
    // the selected option of the lowest pair.
    HWND focus = focus_ && IsChild(window_, focus_) && IsWindowEnabled(focus_)
                     ? focus_
                     : GetNextDlgTabItem(window_, nullptr, FALSE);
    SetFocus(focus ? focus : window_);
}

void Form1::Command4_Click()
{
    const std::string address = windowText(controls_[form1::Text1]);
    if (app::Command4_Click(address, [this](const app::Message &message) { showMessage(message); }))
        unload();
}

void Form1::Command1_Click()
{
    extras::Command1_Click(
        [this](const extras::SoundMessage &message) { showMessage(app::SoundBox(message)); });
}

void Form1::Command7_Click()
{
    extras::Command7_Click(
        [this](const extras::SoundMessage &message) { showMessage(app::SoundBox(message)); });
}

void Form1::unload()
{
    if (window_)
        DestroyWindow(window_);
}

void Form1::guarded(const std::function<void()> &handler)
{
    std::optional<std::string> failure = app::RunGuarded(handler);
    if (!failure)
        return;
    showMessage(app::UnhandledFailureMessage(*failure));
    exitCode_ = 1;
    unload();
}

void Form1::showMessage(const app::Message &message) const
{
    ShowMessage(message, shown_ ? window_ : nullptr);
}

} // namespace win32ui
