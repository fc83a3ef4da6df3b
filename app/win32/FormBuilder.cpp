#include "FormBuilder.h"

#include "platform/syserror.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace win32ui
{
namespace
{

using form1::kControls;
using form1::Kind;

constexpr const char *kPictureBoxClass = "KestrinPictureBox";
constexpr const char *kWebPaneClass = "KestrinWebPane";
constexpr int kComboListHeight = 120; // the open list, below the closed box

// GA_ROOT climbs the whole parent chain, so a picture box inside a frame reaches the form
// directly, without passing through the frame.
HWND formOf(HWND container)
{
    return GetAncestor(container, GA_ROOT);
}

// Frames, picture boxes and panes hold controls: what those send goes to the window.
LRESULT CALLBACK containerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The form's result must go back to the sender: for a WM_CTLCOLOR message it is the brush the
    // control paints with.
    if (IsForwardedToForm(message))
        return SendMessageA(formOf(window), message, wParam, lParam);
    if (message == WM_SETFOCUS) {
        // A web pane given the focus (by Tab) hands it to its page, the innermost window of the
        // browser control, which takes the keys from there.
        HWND inner = window;
        while (HWND child = GetWindow(inner, GW_CHILD))
            inner = child;
        if (inner != window)
            SetFocus(inner);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A frame draws itself: the etched edge and its caption in the colour and font the window gives
// it. A themed group box would draw its caption in the theme's colour whatever the window says.
void paintFrame(HWND frame)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(frame, &paint);
    RECT area;
    GetClientRect(frame, &area);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(frame, WM_GETFONT, 0, 0));
    HGDIOBJ previous = SelectObject(dc, font);
    // Asks for colours as a static control would. The form's handler also sets the text colour on
    // this dc, which DrawTextA uses below.
    HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageA(formOf(frame), WM_CTLCOLORSTATIC,
                                                         reinterpret_cast<WPARAM>(dc),
                                                         reinterpret_cast<LPARAM>(frame)));
    if (!brush)
        brush = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &area, brush);
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    RECT edge = area;
    // Lowers the top edge to about the middle of the caption: a text height of 16 puts it 7 pixels
    // down.
    edge.top += metrics.tmHeight / 2 - 1;
    DrawEdge(dc, &edge, EDGE_ETCHED, BF_RECT);
    char text[256];
    int length = GetWindowTextA(frame, text, sizeof text);
    if (length > 0) {
        RECT label{area.left + 8, area.top, area.right - 8, area.top + metrics.tmHeight};
        SIZE extent;
        GetTextExtentPoint32A(dc, text, length, &extent);
        label.right = std::min(label.right, label.left + extent.cx + 2);
        // Wipes the piece of edge behind the caption, since the text is drawn with a transparent
        // background. A caption 60 pixels wide clears x 8 to 70, or less where the frame's right
        // margin comes first.
        FillRect(dc, &label, brush);
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, text, length, &label, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, previous);
    EndPaint(frame, &paint);
}

// A group box is the parent of the controls inside it, so it has to forward their messages just as
// containerProc does; beyond that, only erasing, painting and changes of text or state are handled
// here.
LRESULT CALLBACK frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR)
{
    if (IsForwardedToForm(message))
        return SendMessageA(formOf(window), message, wParam, lParam);
    switch (message) {
    case WM_ERASEBKGND:
        // Claims the background as erased, because paintFrame fills the whole area itself; erasing
        // first would only add flicker.
        return 1;
    case WM_PAINT:
        paintFrame(window);
        return 0;
    case WM_SETTEXT:
    case WM_ENABLE: {
        // The default handling runs first so that the new text or state is stored before the frame
        // is repainted with it.
        LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, TRUE);
        return result;
    }
    default:
        return DefSubclassProc(window, message, wParam, lParam);
    }
}

void registerContainer(HINSTANCE instance, const char *name, int background)
{
    WNDCLASSEXA type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = containerProc;
    type.hInstance = instance;
    type.hCursor = LoadCursor(nullptr, IDC_ARROW);
    type.hbrBackground = GetSysColorBrush(background);
    type.lpszClassName = name;
    // A class left registered by an earlier FormBuilder in the same process is accepted, as
    // nothing here unregisters it.
    if (!RegisterClassExA(&type) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        platform::throwSystemError("RegisterClassExA", static_cast<int>(GetLastError()));
}

// The part of a CreateWindowExA call that depends on the kind of control; create() adds the child
// and visibility styles.
struct Made {
    const char *windowClass;
    DWORD style;
    DWORD exStyle;
};

Made classFor(int index)
{
    const form1::ControlSpec &spec = kControls[index];
    DWORD tab = spec.tabOrder >= 0 ? WS_TABSTOP : 0;
    switch (spec.kind) {
    case Kind::Frame:
        // WS_EX_CONTROLPARENT lets dialog navigation step into the container; without it Tab would
        // not reach the controls inside.
        return {WC_BUTTONA, BS_GROUPBOX, WS_EX_CONTROLPARENT};
    case Kind::PictureBox:
        return {kPictureBoxClass, 0, WS_EX_CONTROLPARENT};
    case Kind::Button:
        return {WC_BUTTONA, BS_PUSHBUTTON | BS_MULTILINE | tab, 0};
    case Kind::TextBox:
        return {WC_EDITA, ES_CENTER | ES_AUTOHSCROLL | tab, 0};
    case Kind::Picture:
        // SS_NOTIFY makes the static control report clicks to its parent.
        return {WC_STATICA, SS_BITMAP | SS_NOTIFY | WS_CLIPSIBLINGS, 0};
    case Kind::Label:
        return {WC_STATICA, SS_LEFT, 0};
    case Kind::Option:
        return {WC_BUTTONA, BS_AUTORADIOBUTTON | tab, 0};
    case Kind::Slider:
        return {TRACKBAR_CLASSA, TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM | tab, 0};
    case Kind::Combo:
        return {WC_COMBOBOXA, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | tab, 0};
    case Kind::WebPane:
        break;
    }
    // A web pane is a tab stop itself, not a control parent: Tab lands on the pane, and
    // containerProc passes the focus inwards.
    return {kWebPaneClass, tab, 0};
}

// The smallest tab place in a control and what it holds; containers follow their first control.
int tabKey(int index)
{
    // INT_MAX means that neither the control nor anything inside it takes the focus. A frame with
    // tabOrder -1 that holds places 5 and 3 gets 3.
    int key = kControls[index].tabOrder >= 0 ? kControls[index].tabOrder : INT_MAX;
    for (int child = 0; child < form1::ControlCount; ++child)
        if (kControls[child].parent == index)
            key = std::min(key, tabKey(child));
    return key;
}

} // namespace

// Controls send these messages to their immediate parent, which may be a container. Both container
// procedures use this list, so a message missing from it would stop at the container.
bool IsForwardedToForm(UINT message)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
        return true;
    default:
        return false;
    }
}

FormBuilder::FormBuilder(HINSTANCE instance) : instance_(instance)
{
    registerContainer(instance, kPictureBoxClass, COLOR_BTNFACE);
    registerContainer(instance, kWebPaneClass, COLOR_WINDOW);
    // The program is aware of the system's DPI (its manifest says so): the form is drawn at the
    // screen's real DPI, not stretched by the system into a blur.
    HDC screen = GetDC(nullptr);
    dpi_ = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    if (dpi_ <= 0)
        dpi_ = 96;
    LOGFONTA face{};
    // A negative height asks for the character height without internal leading. A 9-point font
    // gives -12 at 96 DPI and -18 at 144.
    face.lfHeight = -MulDiv(form1::kFontPoints, dpi_, 72);
    face.lfWeight = FW_NORMAL;
    face.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(face.lfFaceName, form1::kFontFamily, LF_FACESIZE);
    regular_ = CreateFontIndirectA(&face);
    face.lfWeight = FW_BOLD;
    bold_ = CreateFontIndirectA(&face);
}

// Controls do not take ownership of the fonts and bitmaps sent to them, so these are freed here.
// The windows must be gone by then; Form1 destroys its window in its destructor body, before its
// members.
FormBuilder::~FormBuilder()
{
    DeleteObject(regular_);
    DeleteObject(bold_);
    for (int i = 0; i < pictureCount_; ++i)
        DeleteObject(pictures_[i]);
}

Controls FormBuilder::createControls(HWND form)
{
    Controls controls{};
    // Parent index -1 selects the controls that lie directly on the window.
    createChildren(form, form, -1, controls);
    return controls;
}

void FormBuilder::createChildren(HWND form, HWND parent, int parentIndex, Controls &controls)
{
    // Siblings are made in their tab order: the z-order, which Tab follows. Those that take no
    // focus come last, the form's last one on top, as the Qt window stacks them.
    std::vector<int> children;
    for (int index = 0; index < form1::ControlCount; ++index)
        if (kControls[index].parent == parentIndex)
            children.push_back(index);
    // The sort must be stable: siblings without a tab place all compare equal, and the reversal
    // below counts on their being in table order.
    std::stable_sort(children.begin(), children.end(),
                     [](int a, int b) { return tabKey(a) < tabKey(b); });
    std::vector<int> untabbed;
    for (int index : children)
        if (tabKey(index) == INT_MAX)
            untabbed.push_back(index);
    // Untabbed siblings sort last, so they are exactly the tail cut off here, and they return in
    // reverse. Table order A (none), B (place 2), C (none), D (place 0) becomes D, B, C, A.
    children.erase(children.end() - static_cast<std::ptrdiff_t>(untabbed.size()), children.end());
    children.insert(children.end(), untabbed.rbegin(), untabbed.rend());

    for (int index : children) {
        // The handle is stored before the recursion, which uses it as the parent of the next
        // level.
        controls[index] = create(parent, index);
        createChildren(form, controls[index], index, controls);
    }
}

HWND FormBuilder::create(HWND parent, int index)
{
    const form1::ControlSpec &spec = kControls[index];
    Made made = classFor(index);
    DWORD style = WS_CHILD | made.style | (spec.visible ? WS_VISIBLE : 0);
    // The first option of each picture box starts its group.
    if (spec.kind == Kind::Option && GetWindow(parent, GW_CHILD) == nullptr)
        style |= WS_GROUP;
    const form1::Rect rect = scaled(spec.rect);
    // A combo's creation height covers the closed box and its open list together.
    int height = rect.height + (spec.kind == Kind::Combo ? scaled(kComboListHeight) : 0);
    // A child window's identifier travels in the menu parameter: index 5 becomes 105, which
    // indexOf turns back into 5.
    HWND control = CreateWindowExA(
        made.exStyle, made.windowClass, spec.text ? spec.text : "", style, rect.x, rect.y,
        rect.width, height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(form1::kFirstControlId + index)), instance_,
        nullptr);
    if (!control)
        platform::throwSystemError(std::string("CreateWindowExA(") + spec.name + ")",
                                   static_cast<int>(GetLastError()));
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font(spec.bold)), FALSE);

    switch (spec.kind) {
    case Kind::Frame:
        SetWindowSubclass(control, frameProc, 1, 0);
        break;
    case Kind::TextBox:
        SendMessageA(control, EM_SETLIMITTEXT, 0, 0); // no length limit
        break;
    case Kind::Picture:
        // At most three bitmaps are loaded; a further picture control would be created without an
        // image.
        if (pictureCount_ < 3) {
            // The bitmap is stretched to the control's scaled size as it is loaded.
            HBITMAP picture = static_cast<HBITMAP>(LoadImageA(
                instance_, spec.picture, IMAGE_BITMAP, rect.width, rect.height, LR_DEFAULTCOLOR));
            if (!picture)
                platform::throwSystemError(std::string("LoadImageA(") + spec.picture + ")",
                                           static_cast<int>(GetLastError()));
            pictures_[pictureCount_++] = picture;
            SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
        }
        break;
    case Kind::Slider:
        // Four positions, 0 to 3; the arrow and page keys both move by one.
        SendMessageA(control, TBM_SETRANGE, TRUE, MAKELPARAM(0, 3));
        SendMessageA(control, TBM_SETLINESIZE, 0, 1);
        SendMessageA(control, TBM_SETPAGESIZE, 0, 1);
        break;
    case Kind::Combo: {
        for (const char *const *item = spec.items; item && *item; ++item)
            SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(*item));
        SetWindowTextA(control, spec.text ? spec.text : "");
        // The closed box takes the form's height: its selection field grows or shrinks to it. How
        // much the box adds around the field is known only once a field height has been set.
        int field =
            static_cast<int>(SendMessageA(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
        // The first round sets a height, and the second corrects it by the box's real size. For a
        // wanted height of 24, a field of 16 in a box of 22 becomes 18; if the box then measures
        // 25, the field ends at 17.
        for (int round = 0; round < 2; ++round) {
            RECT box;
            GetWindowRect(control, &box);
            field += rect.height - (box.bottom - box.top);
            if (field > 0)
                SendMessageA(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
        }
        break;
    }
    default:
        break;
    }

    return control;
}

void FormBuilder::createToolTips(HWND form, const Controls &controls)
{
    for (int index = 0; index < form1::ControlCount; ++index) {
        const char *text = kControls[index].toolTip;
        if (!text)
            continue;
        // Each tip is a popup owned by the form, so it is destroyed along with it.
        HWND tip =
            CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                            WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, form, nullptr, instance_, nullptr);
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        // uId holds a window handle instead of a number, and the tip subclasses that control to
        // see the mouse, so the message loop need not relay anything.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = form;
        tool.uId = reinterpret_cast<UINT_PTR>(controls[index]);
        tool.lpszText = const_cast<char *>(text);
        SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

form1::Rect FormBuilder::scaled(const form1::Rect &rect) const
{
    // Each edge is placed, rather than each size scaled, so that neighbours stay flush.
    const int left = scaled(rect.x), top = scaled(rect.y);
    // A box at x 10 of width 40 ends at scaled(50), exactly where a neighbour at x 50 begins;
    // boxes of equal width may therefore differ by a pixel.
    return {left, top, scaled(rect.x + rect.width) - left, scaled(rect.y + rect.height) - top};
}

// Gives -1 for identifiers outside the table. A WM_COMMAND from Enter or Esc carries no control
// handle, so its identifier reads as 0 and the form ignores it.
int FormBuilder::indexOf(HWND control)
{
    int index = GetDlgCtrlID(control) - form1::kFirstControlId;
    return index >= 0 && index < form1::ControlCount ? index : -1;
}

} // namespace win32ui
