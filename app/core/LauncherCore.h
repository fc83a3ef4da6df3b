#pragma once
// What the launcher shell decides, for every window: the Load order with its guards and their
// messages, "Play VKR", and the message for a failure that nothing handled. The windows supply
// the steps that need their controls and the way a message is shown.
#include "Message.h"
#include "extras/SoundSwitch.h"
#include "platform/registry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace app
{

using ShowBox = std::function<void(const Message &)>;

inline const Message SingleInstanceMessage{"You should run 1 launcher at the time",
                                           MessageIcon::Information, "VKR Launcher"};
inline const Message ClientRunningMessage{"vKR is running"};
inline const Message MissingClientMessage{"Run Launcher from vKR client folder",
                                          MessageIcon::Information,
                                          "VKRSrv Kestrin Realm Launcher"};

// The steps of Load that live in the window's controls.
struct LoadSteps {
    ShowBox showMessage;
    std::function<void()> StartStatusProbe;
    std::function<void()> FillServerAddressBox;
    std::function<void()> PointWebPanes;
};

// The look-up of a top-level window by its title (platform::findTopLevelWindow's answer).
using WindowFinder = std::function<std::uintptr_t(const std::string &title)>;

// Load in its fixed order: the stale marker, the client window's look-up, the single-instance
// guard, the running-client guard, the probe, the address box, the panes, the first-run test and
// fill (after the values handed back from a client run under Wine are taken in), and last what the
// store has to tell (TellStoreState). False when a guard
// has ended the program (the window must never show). A failure that no step handles escapes as an
// exception.
bool Load(const LoadSteps &steps);
// The same, with the window's own look-up (the toolkit's display connection, say) for the client
// window.
bool Load(const LoadSteps &steps, const WindowFinder &findWindow);

// Start-up's word on the store, shown once: a damaged store set aside; where the game key cannot
// be written, or the first-run fill gave `fillStatus` (not 0), the launcher says so with the
// reason and the store's place, and goes on with what it can read.
void TellStoreState(const ShowBox &showMessage, platform::RegStatus fillStatus);
Message ReadOnlyStoreMessage(platform::RegStatus status);

// "Play VKR" with the address box's text as it stands: the file test, or the missing-client
// message and false; else the three server values written and the client started maximised,
// and true: the window is to be unloaded. A server value that cannot be written shows its
// failure, and the client is not started (false). A failure to start the client that the player
// can mend (Wine's 32-bit part missing) is told with the warning icon (false: the window stays);
// any other throws.
// `whileStarting` runs now and then while a Windows client is being started under Wine.
bool Command4_Click(const std::string &address, const ShowBox &showMessage,
                    const std::function<void()> &whileStarting = {});

Message UnwrittenAddressMessage(const std::string &valueName, platform::RegStatus status);

// The sound switch's message as the launcher's box: the plain text with the information icon, a
// switch that did only part of its work with the warning icon.
Message SoundBox(const extras::SoundMessage &message);

// Runs a handler, catching what it does not handle, for every window and start-up: the failure's
// text, or nothing when the handler ran through.
std::optional<std::string> RunGuarded(const std::function<void()> &handler);

// The message for a failure that nothing handled; the launcher ends after it with exit code 1.
Message UnhandledFailureMessage(const std::string &what);

} // namespace app
