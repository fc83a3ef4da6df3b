// The launcher for Windows: started from the game client's folder, it takes nothing from its
// command line.
#include "Form1.h"
#include "MessageBoxes.h"
#include "app/core/LauncherCore.h"

#include <optional>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    int exitCode = 0;
    std::optional<std::string> failure = app::RunGuarded([&] {
        win32ui::Form1 form(instance);
        if (!form.Load())
            return;
        form.showCentred();
        exitCode = form.run();
    });
    if (!failure)
        return exitCode;
    win32ui::ShowMessage(app::UnhandledFailureMessage(*failure), nullptr);
    return 1;
}
