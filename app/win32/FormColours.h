#pragma once
// The colours of the Win32 window's texts: the form's own (purple frame captions, the red
// address, black "On"/"Off") on the system's button face, or, in the system's high-contrast mode
// and wherever the form's own would fade on the system's face (app::DrawsInSystemColours), the
// system's button text on its button face for every one of them.
#include "platform/win32.h"

namespace win32ui
{

class FormColours
{
public:
    FormColours() { update(); }

    // Reads the system's high-contrast mode and colours anew, as they change.
    void update();
    bool systemColours() const { return systemColours_; }

    // The answer to WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT and WM_CTLCOLORBTN for a control of the
    // window; nullptr leaves the control's own colours.
    HBRUSH controlColours(HDC dc, HWND control) const;

    // After WM_SYSCOLORCHANGE or WM_SETTINGCHANGE: the colours chosen again, the common controls
    // told (they keep the system's colours of their own), and the whole window painted anew.
    void changed(HWND form);

private:
    bool systemColours_ = false;
};

} // namespace win32ui
