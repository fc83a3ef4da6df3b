/*
 * Runs the launcher's start-up sequence and its play command for a window, which passes in its own
 * steps and its message box as callables. Both report through a bool: false comes after a message
 * has been shown.
 */
#include "LauncherCore.h"

#include "GameClient.h"
#include "platform/files.h"
#include "platform/instance.h"
#include "platform/process.h"
#include "platform/windowlookup.h"
#include "settings/ClientSettings.h"
#include "settings/GameSettings.h"

#include <cstdint>

namespace app
{

bool Load(const LoadSteps &steps)
{
    if (platform::isOrdinaryFile(StaleMarkerFile))
        platform::deleteFile(StaleMarkerFile);
    // Looked up before the instance guard but judged after it: with a second launcher and a client
    // window both present, only the single-instance message appears.
    std::uintptr_t clientWindow = platform::findTopLevelWindow(ClientWindowTitle);
    if (platform::previousInstanceRunning()) {
        steps.showMessage(SingleInstanceMessage);
        return false;
    }
    if (clientWindow != 0) {
        steps.showMessage(ClientRunningMessage);
        return false;
    }
    steps.StartStatusProbe();
    steps.FillServerAddressBox();
    steps.PointWebPanes();
    settings::TakeInHandedBackSettings();
    settings::FirstRun();
    return true;
}

bool Command4_Click(const std::string &address, const ShowBox &showMessage,
                    const std::function<void()> &whileStarting)
{
    // Tested before the writes, so a wrong working directory leaves the stored addresses
    // untouched.
    if (!platform::isOrdinaryFile(ClientExecutable)) {
        showMessage(MissingClientMessage);
        return false;
    }
    // The box's text as it stands, not trimmed and not checked.
    settings::WriteGameValue(settings::Server1, address);
    // All three server values get the same text.
    settings::WriteGameValue(settings::Server2, address);
    settings::WriteGameValue(settings::Server3, address);
    settings::StartGameClient(ClientExecutable, platform::kShowMaximized, whileStarting);
    return true;
}

Message UnhandledFailureMessage(const std::string &what)
{
    return {"The launcher has to close because of a failure:\n\n" + what};
}

} // namespace app
