#pragma once
// The running client's look-up at start on the X connection that Qt has open already, rather than
// on a second one: the look-up itself and its title matching are platform's.
#include <chrono>
#include <cstdint>
#include <future>
#include <string>

namespace app
{

// A top-level window titled so (platform::titleMatches), or 0. Off X (another Qt platform), the
// platform's own look-up.
std::uintptr_t findWindowOnDisplay(const std::string &title);

// The same look-up, begun on a thread of its own when made, so that its round trips to the X
// server overlap the building of the form; asked for the same title, it waits for that answer.
// An answer begun more than a second before it is asked for (the player has chosen a client
// folder meanwhile) is looked for again: a client started since then is found.
class EarlyWindowLookup
{
public:
    explicit EarlyWindowLookup(std::string title);
    std::uintptr_t operator()(const std::string &title);

private:
    std::string title_;
    std::chrono::steady_clock::time_point begun_;
    std::shared_future<std::uintptr_t> found_;
};

} // namespace app
