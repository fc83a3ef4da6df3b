#pragma once
// Real top-level windows on the test's X display, made and closed the way another program would.
#include <cstdint>
#include <string>
#include <vector>

// A mapped top-level window with the given title, for as long as the object lives. With
// `framed`, it lies inside a frame window as under a reparenting window manager, and carries
// WM_STATE as such a manager sets it.
class X11Window
{
public:
    explicit X11Window(const std::string &title, bool framed = false);
    ~X11Window();
    X11Window(const X11Window &) = delete;
    X11Window &operator=(const X11Window &) = delete;

private:
    struct Connection;
    Connection *x_;
    std::uint32_t window_ = 0, frame_ = 0;
};

// Asks the top-level window titled so to close (WM_DELETE_WINDOW), as a window manager's close
// box does. False when there is no such window.
bool closeWindowTitled(const std::string &title);

// Clicks the left button at a point of the top-level window titled so, through the X server's
// input (XTest), as the player's mouse would. False when there is no such window.
bool clickInWindowTitled(const std::string &title, int x, int y);
// The same at a point of any X window, by its id.
bool clickInWindow(std::uint32_t window, int x, int y);

// Presses and releases a key through the X server's input (XTest), as the player's keyboard
// would, into the window that has the input focus: an X keysym (<X11/keysym.h>), held down
// together with the modifier keysyms given. False when the keyboard has no such key.
bool pressKey(std::uint32_t keysym, const std::vector<std::uint32_t> &modifiers = {});

// Types a text of letters, digits and punctuation that the keyboard has without Shift.
bool typeText(const std::string &text);

// The server's number for an atom's name, made if need be; 0 without a display.
std::uint32_t internAtom(const std::string &name);

// Changes a property of an X window through a connection of its own and returns once the server
// has done so: the window's owner then gets a PropertyNotify after every event the server sent
// it before, input given through XTest among them. False when there is no display.
bool touchProperty(std::uint32_t window, std::uint32_t atom);
