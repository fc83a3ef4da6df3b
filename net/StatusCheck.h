#pragma once
// What the status panel decides, the same in both windows.
#include "SocketStateMachine.h"

#include <string>

namespace net
{

// The probe's remote port, held as a text and converted when the port is set.
constexpr const char *StatusProbePort = "80";
inline int StatusProbePortNumber()
{
    return std::stoi(StatusProbePort);
}

// "Check Status": the probe's state at the moment of the check shows Online, or else Offline.
constexpr bool CheckShowsOnline(int state)
{
    return state == sckConnected;
}

} // namespace net
