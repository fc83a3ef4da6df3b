// Top-level windows of the X display. Where a window manager keeps _NET_CLIENT_LIST, those are the
// client windows; otherwise they are the root's children and, under a reparenting manager, the
// client windows (those with WM_STATE) inside the frames.
#include "windowlookup.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace platform
{
namespace
{

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T *raw)
{
    return Reply<T>(raw, &std::free);
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto r = reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::string(name).size()), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

struct Atoms {
    xcb_atom_t clientList, netWmName, utf8String, wmState;
};

Reply<xcb_get_property_reply_t> property(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name,
                                         xcb_atom_t type)
{
    return reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1 << 16), nullptr));
}

std::vector<xcb_window_t> children(xcb_connection_t *c, xcb_window_t window)
{
    auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree)
        return {};
    xcb_window_t *list = xcb_query_tree_children(tree.get());
    return {list, list + xcb_query_tree_children_length(tree.get())};
}

bool hasWmState(xcb_connection_t *c, const Atoms &atoms, xcb_window_t window)
{
    if (atoms.wmState == XCB_ATOM_NONE)
        return false;
    auto state = property(c, window, atoms.wmState, XCB_GET_PROPERTY_TYPE_ANY);
    return state && state->type != XCB_ATOM_NONE;
}

// The client window at or below a frame: the first window with WM_STATE, breadth first.
xcb_window_t clientBelow(xcb_connection_t *c, const Atoms &atoms, xcb_window_t frame, int depth)
{
    if (hasWmState(c, atoms, frame))
        return frame;
    if (depth == 0)
        return XCB_WINDOW_NONE;
    for (xcb_window_t child : children(c, frame))
        if (xcb_window_t client = clientBelow(c, atoms, child, depth - 1))
            return client;
    return XCB_WINDOW_NONE;
}

std::string latin1ToUtf8(const char *text, int length)
{
    std::string result;
    for (int i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            result += char(c);
        } else {
            result += char(0xC0 | (c >> 6));
            result += char(0x80 | (c & 0x3F));
        }
    }
    return result;
}

std::string title(xcb_connection_t *c, const Atoms &atoms, xcb_window_t window)
{
    if (auto name = property(c, window, atoms.netWmName, atoms.utf8String);
        name && name->type == atoms.utf8String)
        return {static_cast<const char *>(xcb_get_property_value(name.get())),
                std::size_t(xcb_get_property_value_length(name.get()))};
    if (auto name = property(c, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
        name && name->type != XCB_ATOM_NONE)
        return latin1ToUtf8(static_cast<const char *>(xcb_get_property_value(name.get())),
                            xcb_get_property_value_length(name.get()));
    return {};
}

struct Window {
    xcb_window_t id;
    std::string title;
};

std::vector<Window> topLevelWindows()
{
    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, &screenNumber), &xcb_disconnect);
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c))
        return {};
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return {};
    xcb_window_t root = screens.data->root;
    Atoms atoms{atom(c, "_NET_CLIENT_LIST"), atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"),
                atom(c, "WM_STATE")};

    std::vector<xcb_window_t> windows;
    if (auto list = property(c, root, atoms.clientList, XCB_ATOM_WINDOW);
        list && list->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(list.get()) > 0) {
        auto *ids = static_cast<xcb_window_t *>(xcb_get_property_value(list.get()));
        windows.assign(ids, ids + xcb_get_property_value_length(list.get()) / 4);
    } else {
        for (xcb_window_t child : children(c, root)) {
            xcb_window_t client = clientBelow(c, atoms, child, 3);
            windows.push_back(client ? client : child);
        }
    }
    std::vector<Window> result;
    for (xcb_window_t window : windows)
        result.push_back({window, title(c, atoms, window)});
    return result;
}

} // namespace

std::vector<std::string> topLevelWindowTitles()
{
    std::vector<std::string> titles;
    for (auto &window : topLevelWindows())
        titles.push_back(window.title);
    return titles;
}

std::uintptr_t findTopLevelWindow(const std::string &wanted)
{
    for (auto &window : topLevelWindows())
        if (titleMatches(window.title, wanted))
            return window.id;
    return 0;
}

} // namespace platform
