// Top-level windows of the X display. Where a window manager keeps _NET_CLIENT_LIST, those are the
// client windows; otherwise they are the root's children and, under a reparenting manager, the
// client windows (those with WM_STATE) inside the frames. The requests of each step go out
// together and their replies are then taken in turn, so that a desktop with many windows costs a
// few round trips to the X server rather than some for every window.
#include "windowlookup_x11.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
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

struct Atoms {
    xcb_atom_t clientList, netWmName, utf8String, wmState;
};

Atoms atoms(xcb_connection_t *c)
{
    const char *names[] = {"_NET_CLIENT_LIST", "_NET_WM_NAME", "UTF8_STRING", "WM_STATE"};
    xcb_intern_atom_cookie_t cookies[4];
    for (int i = 0; i < 4; ++i)
        cookies[i] = xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    xcb_atom_t result[4];
    for (int i = 0; i < 4; ++i) {
        auto r = reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        result[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return {result[0], result[1], result[2], result[3]};
}

xcb_get_property_cookie_t askProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name,
                                      xcb_atom_t type)
{
    return xcb_get_property(c, 0, window, name, type, 0, 1 << 16);
}

Reply<xcb_get_property_reply_t> property(xcb_connection_t *c, xcb_get_property_cookie_t cookie)
{
    return reply(xcb_get_property_reply(c, cookie, nullptr));
}

std::vector<xcb_window_t> children(xcb_connection_t *c, xcb_query_tree_cookie_t cookie)
{
    auto tree = reply(xcb_query_tree_reply(c, cookie, nullptr));
    if (!tree)
        return {};
    xcb_window_t *list = xcb_query_tree_children(tree.get());
    return {list, list + xcb_query_tree_children_length(tree.get())};
}

// The client window at or below each frame: the first window with WM_STATE, breadth first, down
// to `depth` levels below the frame; none where there is none. Each level is one round trip: its
// windows' WM_STATE and their children are asked for together.
std::vector<xcb_window_t> clientsBelow(xcb_connection_t *c, const Atoms &atoms,
                                       const std::vector<xcb_window_t> &frames, int depth)
{
    std::vector<xcb_window_t> clients(frames.size(), XCB_WINDOW_NONE);
    if (atoms.wmState == XCB_ATOM_NONE)
        return clients;
    // The windows of the level being looked at, each with the frame it lies in.
    std::vector<std::pair<std::size_t, xcb_window_t>> level;
    for (std::size_t i = 0; i < frames.size(); ++i)
        level.emplace_back(i, frames[i]);
    for (int below = 0; !level.empty(); ++below) {
        const bool deeper = below < depth;
        std::vector<xcb_get_property_cookie_t> states;
        std::vector<xcb_query_tree_cookie_t> trees;
        for (const auto &entry : level) {
            states.push_back(
                askProperty(c, entry.second, atoms.wmState, XCB_GET_PROPERTY_TYPE_ANY));
            if (deeper)
                trees.push_back(xcb_query_tree(c, entry.second));
        }
        std::vector<std::pair<std::size_t, xcb_window_t>> next;
        for (std::size_t k = 0; k < level.size(); ++k) {
            auto state = property(c, states[k]);
            const auto &[frame, window] = level[k];
            if (clients[frame] == XCB_WINDOW_NONE && state && state->type != XCB_ATOM_NONE)
                clients[frame] = window;
        }
        for (std::size_t k = 0; k < trees.size(); ++k) {
            const std::size_t frame = level[k].first;
            if (clients[frame] != XCB_WINDOW_NONE) {
                xcb_discard_reply(c, trees[k].sequence);
                continue;
            }
            for (xcb_window_t kid : children(c, trees[k]))
                next.emplace_back(frame, kid);
        }
        level = std::move(next);
    }
    return clients;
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

// Each window's title: _NET_WM_NAME where it has one, else WM_NAME.
std::vector<std::string> titles(xcb_connection_t *c, const Atoms &atoms,
                                const std::vector<xcb_window_t> &windows)
{
    std::vector<xcb_get_property_cookie_t> utf8, latin1;
    for (xcb_window_t window : windows) {
        utf8.push_back(askProperty(c, window, atoms.netWmName, atoms.utf8String));
        latin1.push_back(askProperty(c, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY));
    }
    std::vector<std::string> result;
    for (std::size_t k = 0; k < windows.size(); ++k) {
        auto name = property(c, utf8[k]);
        auto old = property(c, latin1[k]);
        if (name && name->type == atoms.utf8String)
            result.emplace_back(static_cast<const char *>(xcb_get_property_value(name.get())),
                                std::size_t(xcb_get_property_value_length(name.get())));
        else if (old && old->type != XCB_ATOM_NONE)
            result.push_back(
                latin1ToUtf8(static_cast<const char *>(xcb_get_property_value(old.get())),
                             xcb_get_property_value_length(old.get())));
        else
            result.emplace_back();
    }
    return result;
}

struct Window {
    xcb_window_t id;
    std::string title;
};

std::vector<Window> topLevelWindows(xcb_connection_t *c, int screenNumber)
{
    if (!c || xcb_connection_has_error(c))
        return {};
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return {};
    xcb_window_t root = screens.data->root;
    // The root's children are asked for with the atoms; they serve where no window manager
    // keeps a client list.
    xcb_query_tree_cookie_t rootTree = xcb_query_tree(c, root);
    const Atoms names = atoms(c);

    std::vector<xcb_window_t> windows;
    if (auto list = property(c, askProperty(c, root, names.clientList, XCB_ATOM_WINDOW));
        list && list->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(list.get()) > 0) {
        xcb_discard_reply(c, rootTree.sequence);
        auto *ids = static_cast<xcb_window_t *>(xcb_get_property_value(list.get()));
        windows.assign(ids, ids + xcb_get_property_value_length(list.get()) / 4);
    } else {
        windows = children(c, rootTree);
        std::vector<xcb_window_t> clients = clientsBelow(c, names, windows, 3);
        for (std::size_t k = 0; k < windows.size(); ++k)
            if (clients[k] != XCB_WINDOW_NONE)
                windows[k] = clients[k];
    }
    std::vector<std::string> named = titles(c, names, windows);
    std::vector<Window> result;
    for (std::size_t k = 0; k < windows.size(); ++k)
        result.push_back({windows[k], std::move(named[k])});
    return result;
}

std::vector<Window> topLevelWindows()
{
    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, &screenNumber), &xcb_disconnect);
    return topLevelWindows(connection.get(), screenNumber);
}

std::uintptr_t firstTitled(const std::vector<Window> &windows, const std::string &wanted)
{
    for (auto &window : windows)
        if (titleMatches(window.title, wanted))
            return window.id;
    return 0;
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
    return firstTitled(topLevelWindows(), wanted);
}

std::uintptr_t findTopLevelWindowOn(xcb_connection_t *connection, int screenNumber,
                                    const std::string &wanted)
{
    return firstTitled(topLevelWindows(connection, screenNumber), wanted);
}

} // namespace platform
