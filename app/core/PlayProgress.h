#pragma once
// What the window shows while "Play VKR" waits for Wine to start a Windows client, which takes
// seconds when Wine first makes its prefix: every button disabled, and the Play button saying
// that the game is starting. The window's events keep coming meanwhile (it repaints, moves and
// answers the window manager); the player's input waits, as the buttons show.
#include <utility>

namespace app
{

class PlayProgress
{
public:
    static constexpr const char *StartingText = "Starting...";

    // For each wait of Play: true the first time, when the window is to show that it is busy.
    bool turnsBusy() { return !std::exchange(busy_, true); }
    bool busy() const { return busy_; }

private:
    bool busy_ = false;
};

} // namespace app
