#pragma once
// Makes the Win32 window's controls from the form's table (Form1Controls.h, made from
// app/qt/Form1.ui): classes and styles per kind, places, texts, fonts, pictures, the tooltip, and
// the tab order as the z-order of each container. FormColours gives the controls their colours.
#include "app/win32/Form1Controls.h"
#include "platform/win32.h"

#include <array>

namespace win32ui
{

using Controls = std::array<HWND, form1::ControlCount>;

class FormBuilder
{
public:
    explicit FormBuilder(HINSTANCE instance);
    ~FormBuilder();
    FormBuilder(const FormBuilder &) = delete;
    FormBuilder &operator=(const FormBuilder &) = delete;

    // Creates every control under the window; throws PlatformError when one cannot be made.
    Controls createControls(HWND form);
    // The tooltips, made once the window shows: nobody hovers before, and each is a window of
    // its own that would delay the first show.
    void createToolTips(HWND form, const Controls &controls);

    HFONT font(bool bold) const { return bold ? bold_ : regular_; }

    // The form's places are pixels at 96 dots per inch (15 twips each); on the screen they are
    // twips at its real DPI: 10 twips a pixel at 144.
    int dpi() const { return dpi_; }
    int scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }
    form1::Rect scaled(const form1::Rect &rect) const;

    // The control's index in the table, or -1 for a window that is none of them.
    static int indexOf(HWND control);

private:
    HWND create(HWND parent, int index);
    void createChildren(HWND form, HWND parent, int parentIndex, Controls &controls);

    HINSTANCE instance_;
    int dpi_ = 96;
    HFONT regular_ = nullptr, bold_ = nullptr;
    HBITMAP pictures_[3] = {};
    int pictureCount_ = 0;
};

// The message that a container of controls (a frame, a picture box, a pane) passes on to the
// window: notifications and colour requests go to the window that handles them.
bool IsForwardedToForm(UINT message);

} // namespace win32ui
