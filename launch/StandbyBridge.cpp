/*
 * Keeps at most one bridge, started under Wine ahead of time, in a slot that a lock guards. An
 * offer fills the slot; taking or withdrawing empties it first and then deals with the bridge
 * outside the lock, so a slow child holds up no other caller. A bridge taken for a different
 * setup, or one that has already answered or ended, is destroyed instead of returned.
 */
#include "StandbyBridge.h"

#include <mutex>

namespace launch
{
namespace
{

constexpr auto kEndLimit = std::chrono::seconds(5);

std::mutex offeredLock;
std::unique_ptr<StandbyBridge> offered;

} // namespace

StandbyBridge::StandbyBridge(const WineSetup &wine)
    : setup_(wine), child_({wine.wine, wine.bridge}, wine.environment, errors_.write)
{
    // Only Wine's processes write into it: its end comes when theirs does.
    errors_.closeWrite();
}

StandbyBridge::~StandbyBridge() = default;

int StandbyBridge::takeOutput()
{
    const int output = errors_.read;
    errors_.read = -1;
    return output;
}

bool StandbyBridge::waits()
{
    child_.exchange(std::chrono::milliseconds(0));
    return !child_.endStatus() && child_.answer().empty();
}

void StandbyBridge::end(std::chrono::milliseconds limit)
{
    child_.hand({});
    const auto until = std::chrono::steady_clock::now() + limit;
    // At least one exchange runs even with a limit of zero, and the last may pass the limit by its
    // own 20 ms.
    do
        child_.exchange(std::chrono::milliseconds(20));
    while (!child_.endStatus() && std::chrono::steady_clock::now() < until);
}

void offerStandbyBridge(std::unique_ptr<StandbyBridge> bridge)
{
    // Declared before the lock, so destroyed after it: the old bridge goes once the lock is free.
    std::unique_ptr<StandbyBridge> replaced;
    std::lock_guard lock(offeredLock);
    replaced = std::move(offered);
    offered = std::move(bridge);
}

std::unique_ptr<StandbyBridge> takeStandbyBridge(const WineSetup &wine)
{
    std::unique_lock lock(offeredLock);
    std::unique_ptr<StandbyBridge> bridge = std::move(offered);
    lock.unlock();
    if (bridge && bridge->setup() == wine && bridge->waits())
        return bridge;
    return nullptr;
}

void withdrawStandbyBridge()
{
    std::unique_lock lock(offeredLock);
    std::unique_ptr<StandbyBridge> bridge = std::move(offered);
    lock.unlock();
    if (bridge)
        bridge->end(kEndLimit);
}

} // namespace launch
