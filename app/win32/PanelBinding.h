#pragma once
// The settings panel's controls in the Win32 window, bound to what the panel's handlers decide
// (settings/PanelHandlers.h). Win32 raises a click for an option that is selected already and
// tells every step of a slider's move, so this keeps what each control last stood at and raises a
// handler only for a real change: an option that becomes selected, a slider whose finished move
// gives a new position, an item chosen from the combo's list.
#include "FormBuilder.h"
#include "settings/PanelView.h"

#include <optional>
#include <string>

namespace win32ui
{

class PanelBinding : public settings::PanelView
{
public:
    explicit PanelBinding(const Controls &controls) : controls_(controls) {}

    // A WM_COMMAND notification of a control; true when it was one of the panel's.
    bool onCommand(int index, int code);
    // A WM_HSCROLL notification of a trackbar; true when it was one of the panel's.
    bool onScroll(HWND control, int code);

    void setComboText(const std::string &text) override;
    void selectOption(settings::Option option) override;
    void setSliderPosition(settings::Slider slider, int position) override;

private:
    HWND option(settings::Option option) const;
    HWND slider(settings::Slider slider) const;
    void becameSelected(settings::Option option);
    std::string comboText() const;
    void showComboText(const std::string &text);

    const Controls &controls_;
    bool selected_[6] = {};
    int position_[2] = {};
    std::optional<std::string> textBeforeList_; // while the combo's list is open
};

} // namespace win32ui
