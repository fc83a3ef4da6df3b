#include "PanelBinding.h"

#include "settings/PanelHandlers.h"

#include <commctrl.h>

namespace win32ui
{
namespace
{

using settings::Option;
using settings::Slider;

constexpr int kOptionIndex[6] = {form1::Option1, form1::Option2, form1::Option3,
                                 form1::Option4, form1::Option5, form1::Option6};

int slot(Option option)
{
    return static_cast<int>(option);
}
int slot(Slider slider)
{
    return static_cast<int>(slider);
}

} // namespace

HWND PanelBinding::option(Option which) const
{
    return controls_[kOptionIndex[slot(which)]];
}

HWND PanelBinding::slider(Slider which) const
{
    return controls_[which == Slider::Slider1 ? form1::Slider1 : form1::Slider2];
}

void PanelBinding::becameSelected(Option which)
{
    selected_[slot(which)] = true;
    selected_[slot(settings::OptionPartner(which))] = false;
    settings::OptionClick(which);
}

bool PanelBinding::onCommand(int index, int code)
{
    for (int i = 0; i < 6; ++i) {
        if (index != kOptionIndex[i])
            continue;
        Option which = static_cast<Option>(i);
        if (code == BN_CLICKED && !selected_[i] &&
            SendMessageA(option(which), BM_GETCHECK, 0, 0) == BST_CHECKED)
            becameSelected(which);
        return true;
    }
    if (index != form1::Combo1)
        return false;
    // An item chosen from the open list, or with the arrow keys in the closed box; typing into
    // the text part chooses nothing. The open list shows each item it passes over in the text
    // part; a list closed without a choice (Esc, a click elsewhere) gives back the text it found.
    HWND combo = controls_[form1::Combo1];
    switch (code) {
    case CBN_DROPDOWN:
        textBeforeList_ = comboText();
        break;
    case CBN_SELENDCANCEL:
        if (textBeforeList_)
            showComboText(*textBeforeList_);
        textBeforeList_.reset();
        break;
    case CBN_SELENDOK:
        textBeforeList_.reset();
        settings::ComboClick(static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)));
        break;
    case CBN_SELCHANGE:
        if (!SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0))
            settings::ComboClick(static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)));
        break;
    default:
        break;
    }
    return true;
}

std::string PanelBinding::comboText() const
{
    HWND combo = controls_[form1::Combo1];
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(combo)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(combo, text.data(), int(text.size()))));
    return text;
}

void PanelBinding::showComboText(const std::string &text)
{
    // The list follows the text, so that the open list and the arrow keys start from it.
    HWND combo = controls_[form1::Combo1];
    LRESULT item = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(item == CB_ERR ? -1 : item), 0);
    if (item == CB_ERR)
        SetWindowTextA(combo, text.c_str());
}

bool PanelBinding::onScroll(HWND control, int code)
{
    for (Slider which : {Slider::Slider1, Slider::Slider2}) {
        if (control != slider(which))
            continue;
        // Nothing is written while the thumb is dragged; its release ends the move.
        if (code == TB_THUMBTRACK)
            return true;
        int position = static_cast<int>(SendMessageA(control, TBM_GETPOS, 0, 0));
        if (position != position_[slot(which)]) {
            position_[slot(which)] = position;
            settings::SliderChange(which, position);
        }
        return true;
    }
    return false;
}

void PanelBinding::setComboText(const std::string &text)
{
    showComboText(text);
}

void PanelBinding::selectOption(Option which)
{
    if (selected_[slot(which)])
        return;
    SendMessageA(option(which), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(option(settings::OptionPartner(which)), BM_SETCHECK, BST_UNCHECKED, 0);
    becameSelected(which);
}

void PanelBinding::setSliderPosition(Slider which, int position)
{
    if (position == position_[slot(which)])
        return;
    SendMessageA(slider(which), TBM_SETPOS, TRUE, position);
    position_[slot(which)] = position;
    settings::SliderChange(which, position);
}

} // namespace win32ui
