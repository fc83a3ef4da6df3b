#include "LauncherCore.h"

#include "GameClient.h"
#include "launch/ClientStart.h"
#include "launch/LaunchFailure.h"
#include "platform/files.h"
#include "platform/instance.h"
#include "platform/process.h"
#include "platform/storefile.h"
#include "platform/windowlookup.h"
#include "settings/GameKey.h"
#include "settings/GameSettings.h"
#include "store/StoreProblems.h"

#include <cstdint>
#include <exception>
#include <optional>

namespace app
{

bool Load(const LoadSteps &steps)
{
    return Load(steps, platform::findTopLevelWindow);
}

bool Load(const LoadSteps &steps, const WindowFinder &findWindow)
{
    if (platform::isOrdinaryFile(StaleMarkerFile))
        platform::deleteFile(StaleMarkerFile);
    std::uintptr_t clientWindow = findWindow(ClientWindowTitle);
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
    // The store's reads keep their first connection until the first frame is out: the full
    // check's result, a damaged store set aside among them, is taken in after it
    // (FinishStoreCheck), whenever the check ends, or by a write before, which waits for it.
    platform::holdStoreCheckUntilFinished();
    launch::TakeInHandedBackSettings();
    TellStoreState(steps.showMessage, settings::GameKey().firstRun());
    return true;
}

void TellStoreState(const ShowBox &showMessage, platform::RegStatus fillStatus)
{
    // What the store has to say of itself at start is shown here, once, before the key is judged:
    // a damaged store set aside whole and made anew (by the first-run fill just before).
    if (std::optional<std::string> notice = store::TakeSetAsideNotice())
        showMessage({*notice, MessageIcon::Information});
    // A key that cannot be written, or else a fill that failed (a full disk, say): the same words.
    platform::RegStatus status = settings::GameKey().checkWritable();
    if (status == platform::kErrorSuccess)
        status = fillStatus;
    if (status != platform::kErrorSuccess)
        showMessage(ReadOnlyStoreMessage(status));
}

bool FinishStoreCheck(const ShowBox &showMessage)
{
    if (!platform::finishStoreCheck())
        return false;
    TellStoreState(showMessage, settings::GameKey().firstRun());
    return true;
}

Message ReadOnlyStoreMessage(platform::RegStatus status)
{
    return {"The game's settings cannot be stored. The launcher shows the settings it can read, "
            "but what is changed here is not kept, and the game cannot be started from here.\n\n" +
            settings::StoreFailureText(status)};
}

Message UnwrittenAddressMessage(const std::string &valueName, platform::RegStatus status)
{
    return {"The server's address could not be written into the game's settings (" + valueName +
            "), so the game was not started: it would connect to another server.\n\n" +
            settings::StoreFailureText(status)};
}

bool Command4_Click(const std::string &address, const ShowBox &showMessage,
                    const std::function<void()> &whileStarting)
{
    if (!platform::isOrdinaryFile(ClientExecutable)) {
        showMessage(MissingClientMessage);
        return false;
    }
    // The box's text as it stands, not trimmed and not checked. A client started without it
    // would connect wherever it did before.
    const settings::GameKey key;
    for (const std::string *name : {&settings::Server1, &settings::Server2, &settings::Server3}) {
        if (platform::RegStatus status = key.write(*name, address)) {
            showMessage(UnwrittenAddressMessage(*name, status));
            return false;
        }
    }
    try {
        launch::StartGameClient(ClientExecutable, platform::kShowMaximized, whileStarting);
    } catch (const launch::MendableLaunchFailure &failure) {
        // The player can mend it and press Play again: no dead end.
        showMessage({failure.what(), MessageIcon::Warning});
        return false;
    }
    return true;
}

Message SoundBox(const extras::SoundMessage &message)
{
    return {message.prompt,
            message.icon == extras::SoundMessageIcon::Warning ? MessageIcon::Warning
                                                              : MessageIcon::Information,
            message.title};
}

std::optional<std::string> RunGuarded(const std::function<void()> &handler)
{
    try {
        handler();
        return std::nullopt;
    } catch (const std::exception &failure) {
        return std::string(failure.what());
    } catch (...) {
        return std::string("a failure of unknown kind");
    }
}

Message UnhandledFailureMessage(const std::string &what)
{
    return {"The launcher has to close because of a failure:\n\n" + what};
}

} // namespace app
