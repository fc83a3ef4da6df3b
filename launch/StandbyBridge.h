#pragma once
// A bridge started under Wine before Play, waiting for its hand-over. Wine's start of the bridge
// is most of a warm Play (about 50 of 60 ms: Wine's loader, the bridge's libraries, the time zone
// looked up in the registry); with the bridge standing by, Play hands it the key and it starts
// the client at once. Everything the bridge decides still waits for the hand-over: the key is
// read from the store, and Wine's key read and written, only at Play.
#include "WineSetup.h"
#include "platform/childprocess.h"

#include <chrono>
#include <memory>

namespace launch
{

class StandbyBridge
{
public:
    // Starts the bridge as `wine` says, its error output into a pipe that Wine's log of the Play
    // takes over. Throws PlatformError when Wine cannot be run.
    explicit StandbyBridge(const WineSetup &wine);
    // Unless handed over, its input closes: the bridge, handed nothing, ends by itself.
    ~StandbyBridge();
    StandbyBridge(const StandbyBridge &) = delete;
    StandbyBridge &operator=(const StandbyBridge &) = delete;

    const WineSetup &setup() const { return setup_; }
    platform::TalkingChild &child() { return child_; }
    // The reading end of the bridge's error output, now the caller's to close.
    int takeOutput();
    // Whether it still waits for its hand-over.
    bool waits();
    // Closes its input, and waits up to `limit` for it to end.
    void end(std::chrono::milliseconds limit);

private:
    WineSetup setup_;
    platform::Pipe errors_;
    platform::TalkingChild child_;
};

// A bridge offered to the next Play, replacing one offered before.
void offerStandbyBridge(std::unique_ptr<StandbyBridge> bridge);
// The bridge offered, when it was started for just `wine` and still waits; else none. Either way
// none is offered any more.
[[nodiscard]] std::unique_ptr<StandbyBridge> takeStandbyBridge(const WineSetup &wine);
// Ends the bridge offered, if any, and waits for it to end.
void withdrawStandbyBridge();

} // namespace launch
