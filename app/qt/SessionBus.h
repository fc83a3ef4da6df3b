#pragma once
// Where the desktop session has no message bus, the toolkit's accessibility bridge still asks for
// one as the first control is made, and libdbus then tries to start a bus of its own with
// dbus-launch (some 1 to 1.5 ms before the window can show, mostly the attempt to start it). A
// bus started so would serve no screen reader: none could have registered on it. Where no such
// start can succeed either (no dbus-launch), the launcher names the session's own bus place
// instead, which the connection finds missing at once. A session with a bus, or with an
// accessibility bus named in AT_SPI_BUS_ADDRESS, is left as it is.

namespace app
{

// Call before the application object is made, after the environment for the game client and the
// browser has been kept: only the launcher and the browser engine see the change.
void skipBusStartThatCannotSucceed();

} // namespace app
