#pragma once
// The launcher's only window, as a native Win32 window built from the form's table. Its life
// follows three events: Initialize (the constructor's first step, before the window and its
// controls exist), Load (after they exist, before the window shows; it may end the program
// through a guard) and Activate (once, when the window first becomes active after it is shown;
// it loads the settings panel).
#include "FormBuilder.h"
#include "FormColours.h"
#include "NetPanes.h"
#include "PanelBinding.h"
#include "app/core/Message.h"

#include <functional>
#include <string>

namespace win32ui
{

class Form1
{
public:
    explicit Form1(HINSTANCE instance);
    ~Form1();
    Form1(const Form1 &) = delete;
    Form1 &operator=(const Form1 &) = delete;

    // The start-up steps; false when a guard has ended the program (the window never shows).
    // A failure that no step handles escapes as an exception.
    bool Load();

    // Shows the window, made centred on the screen's work area.
    void showCentred();

    // Runs the window until it is unloaded; the program's exit code.
    int run();

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Initialize();
    void Activate();
    void onCommand(int index, int code);
    bool swallowsKey(const MSG &message) const;
    // The focus kept as the window is left and given back as it is activated again.
    void keepFocus();
    void giveBackFocus();

    void Command4_Click(); // Play VKR
    void Command1_Click(); // Turn off all sound
    void Command7_Click(); // Turn on all sound
    void unload();

    // Runs an event handler. A failure that it does not handle ends the launcher with a message
    // box naming it and exit code 1.
    void guarded(const std::function<void()> &handler);
    void showMessage(const app::Message &message) const;

    HINSTANCE instance_;
    FormBuilder builder_;
    FormColours colours_;
    HWND window_ = nullptr;
    Controls controls_{};
    PanelBinding panel_{controls_};
    NetPanes net_{controls_};
    HWND focus_ = nullptr;
    bool shown_ = false;
    bool activated_ = false;
    bool running_ = false; // in run(): unloading the window ends it
    int exitCode_ = 0;
};

} // namespace win32ui
