#include "FormColours.h"

#include "FormBuilder.h"
#include "app/core/Contrast.h"

namespace win32ui
{
namespace
{

using form1::Kind;

app::Rgb rgbOf(COLORREF colour)
{
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

COLORREF colourOf(app::Rgb rgb)
{
    return RGB(rgb.red, rgb.green, rgb.blue);
}

BOOL CALLBACK tellSystemColours(HWND child, LPARAM)
{
    SendMessageA(child, WM_SYSCOLORCHANGE, 0, 0);
    return TRUE;
}

} // namespace

void FormColours::update()
{
    HIGHCONTRASTA highContrast{};
    highContrast.cbSize = sizeof highContrast;
    app::SystemColours system;
    system.highContrast =
        SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof highContrast, &highContrast, 0) &&
        (highContrast.dwFlags & HCF_HIGHCONTRASTON);
    system.buttonFace = rgbOf(GetSysColor(COLOR_BTNFACE));
    system.buttonText = rgbOf(GetSysColor(COLOR_BTNTEXT));
    systemColours_ = app::DrawsInSystemColours(system);
}

HBRUSH FormColours::controlColours(HDC dc, HWND control) const
{
    int index = FormBuilder::indexOf(control);
    if (index < 0)
        return nullptr;
    const form1::ControlSpec &spec = form1::kControls[index];
    if (spec.kind == Kind::Combo || spec.kind == Kind::WebPane)
        return nullptr;
    // In the system's colours, every text is its button text on its button face.
    COLORREF text = GetSysColor(COLOR_BTNTEXT);
    if (!systemColours_) {
        if (spec.kind == Kind::Frame && index != form1::Frame1)
            text = colourOf(app::FormPurple); // the frames of the settings and of the status panel
        else if (index == form1::Text1)
            text = colourOf(app::FormRed);
        else if (index == form1::Option1 || index == form1::Option2)
            text = colourOf(app::FormBlack);
    }
    SetTextColor(dc, text);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return GetSysColorBrush(COLOR_BTNFACE);
}

void FormColours::changed(HWND form)
{
    update();
    EnumChildWindows(form, tellSystemColours, 0);
    RedrawWindow(form, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

} // namespace win32ui
