#pragma once
// One control of the window as the form describes it; Form1Controls.h (made from app/qt/Form1.ui)
// holds the table of them.

namespace form1
{

enum class Kind {
    Frame,
    PictureBox,
    Button,
    TextBox,
    Picture,
    Label,
    Option,
    Slider,
    Combo,
    WebPane
};

struct Rect {
    int x, y, width, height; // pixels, from the container's corner
};

struct ControlSpec {
    const char *name;
    Kind kind;
    int parent; // index of the container in the table; -1 for the window
    const char *text;
    Rect rect;
    bool bold;
    bool visible;
    int tabOrder;             // place in the form's tab order; -1 takes no focus
    const char *toolTip;      // or nullptr
    const char *picture;      // bitmap resource name, or nullptr
    const char *const *items; // a combo's list, ending in nullptr
};

// Control identifiers: the table index plus this, clear of IDOK and IDCANCEL.
inline constexpr int kFirstControlId = 100;

} // namespace form1
