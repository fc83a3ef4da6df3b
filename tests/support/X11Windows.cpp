/*
 * Acts on X windows over xcb connections separate from the toolkit's, so that clicks, keys and
 * property changes reach the launcher from outside. An X11Window keeps its connection for life,
 * while the free functions open one for a single call. xcb buffers its requests, so those without
 * a reply are followed by a question about the input focus: its answer is thrown away, but its
 * coming shows that the server has dealt with everything sent before on that connection.
 */
#include "X11Windows.h"

#include "platform/windowlookup.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace
{

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // The 0 is only_if_exists, so a name the server does not know yet is made. A failed request
    // gives a null reply and so XCB_ATOM_NONE, which is 0 and is what internAtom's callers test
    // for.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

} // namespace

struct X11Window::Connection {
    xcb_connection_t *c;
};

X11Window::X11Window(const std::string &title, bool framed)
    : x_(new Connection{xcb_connect(nullptr, nullptr)})
{
    xcb_connection_t *c = x_->c;
    // xcb_connect returns a connection object even when it fails, so the error has to be asked
    // for.
    if (xcb_connection_has_error(c))
        throw std::runtime_error("no X display");
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t parent = screen->root;
    if (framed) {
        // The frame is a child of the root and the titled window a child of the frame, 20 pixels
        // down, as if below a title bar. The title and WM_STATE go on the inner window, so a
        // search among the root's direct children meets an untitled frame.
        frame_ = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, frame_, screen->root, 0, 0, 220, 140, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        parent = frame_;
    }
    window_ = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, parent, 0, framed ? 20 : 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // The title is set both ways, as the old STRING property and as the UTF-8 one, for lookups
    // that read either.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(title.size()), title.data());
    xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, atom(c, "_NET_WM_NAME"), utf8, 8,
                        uint32_t(title.size()), title.data());
    if (framed) {
        xcb_atom_t wmState = atom(c, "WM_STATE");
        // 1 is NormalState and 0 means no icon window.
        const uint32_t normal[] = {1, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, wmState, wmState, 32, 2, normal);
        // A mapped child is not visible until its parent is mapped too, so both need the request.
        xcb_map_window(c, frame_);
    }
    xcb_map_window(c, window_);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // a round trip
}

X11Window::~X11Window()
{
    xcb_disconnect(x_->c); // the server destroys the windows with the connection
    delete x_;
}

bool closeWindowTitled(const std::string &title)
{
    auto handle = platform::findTopLevelWindow(title);
    if (!handle)
        return false;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        // A connection in error still has to be disconnected, as that frees it.
        xcb_disconnect(c);
        return false;
    }
    // A close request is a message and not an order: the window's program decides what to do, and
    // true here means that it was asked, not that the window has gone.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(handle);
    message.type = atom(c, "WM_PROTOCOLS");
    message.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    xcb_send_event(c, 0, xcb_window_t(handle), XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&message));
    // Disconnecting first could drop the message while it is still in xcb's buffer.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return true;
}

bool clickInWindowTitled(const std::string &title, int x, int y)
{
    auto handle = platform::findTopLevelWindow(title);
    return handle && clickInWindow(std::uint32_t(handle), x, y);
}

bool clickInWindow(std::uint32_t window, int x, int y)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    bool done = false;
    if (!xcb_connection_has_error(c)) {
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // XTest moves the pointer in root coordinates, so the point is translated from the
        // window's. The reply is null when the window does not exist, and then nothing is clicked.
        xcb_translate_coordinates_reply_t *at = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, xcb_window_t(window), root, int16_t(x), int16_t(y)),
            nullptr);
        if (at) {
            // Detail 0 makes the motion absolute. It must come first, as the button events carry
            // no position and land where the pointer is.
            xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, at->dst_x,
                                at->dst_y, 0);
            xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            free(at);
            done = true;
        }
    }
    xcb_disconnect(c);
    return done;
}

namespace
{

// The key code that gives the keysym without a modifier; 0 when there is none.
xcb_keycode_t keycodeOf(xcb_connection_t *c, std::uint32_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    // Both ends count: key codes 8 to 255 make 248, which still fits the uint8_t of the request.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
    xcb_keycode_t found = 0;
    if (map) {
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
        // The mapping is a flat table with keysyms_per_keycode entries a key, and the first of
        // each row is the one without modifiers. With 7 a row and codes from 8, a match at index
        // 210 is row 30, so key code 38.
        for (int i = 0; i < count && !found; ++i)
            if (syms[i * map->keysyms_per_keycode] == keysym)
                found = xcb_keycode_t(setup->min_keycode + i);
        std::free(map);
    }
    return found;
}

} // namespace

bool pressKey(std::uint32_t keysym, const std::vector<std::uint32_t> &modifiers)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    bool done = false;
    if (!xcb_connection_has_error(c)) {
        // Every code is looked up before anything is pressed, so that a missing key cannot leave a
        // modifier held down.
        std::vector<xcb_keycode_t> held;
        for (std::uint32_t modifier : modifiers)
            held.push_back(keycodeOf(c, modifier));
        xcb_keycode_t key = keycodeOf(c, keysym);
        done = key != 0;
        for (xcb_keycode_t code : held)
            done = done && code != 0;
        if (done) {
            for (xcb_keycode_t code : held)
                xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(c, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            // Released in reverse, as fingers would: Control then Shift down gives Shift then
            // Control up.
            for (auto code = held.rbegin(); code != held.rend(); ++code)
                xcb_test_fake_input(c, XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        }
    }
    xcb_disconnect(c);
    return done;
}

bool typeText(const std::string &text)
{
    for (char character : text)
        if (!pressKey(static_cast<unsigned char>(character)))
            return false;
    return true;
}

std::uint32_t internAtom(const std::string &name)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    std::uint32_t result = xcb_connection_has_error(c) ? 0 : atom(c, name.c_str());
    xcb_disconnect(c);
    return result;
}

bool touchProperty(std::uint32_t window, std::uint32_t atom)
{
    // A separate connection makes the change come from another client, while the notice still
    // queues behind what the server has sent the window's owner.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    bool done = !xcb_connection_has_error(c);
    if (done) {
        // The counter gives each call a new value.
        static std::uint32_t count = 0;
        ++count;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window), atom, XCB_ATOM_CARDINAL,
                            32, 1, &count);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // a round trip
    }
    xcb_disconnect(c);
    return done;
}
