// The launcher for Windows: started from the game client's folder, it takes nothing from its
// command line.
#include "Form1.h"
#include "MessageBoxes.h"
#include "app/LauncherCore.h"

#include <exception>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    try {
        win32ui::Form1 form(instance);
        if (!form.Load())
            return 0;
        form.showCentred();
        return form.run();
    } catch (const std::exception &failure) {
        win32ui::ShowMessage(app::UnhandledFailureMessage(failure.what()), nullptr);
    } catch (...) {
        win32ui::ShowMessage(app::UnhandledFailureMessage("a failure of unknown kind"), nullptr);
    }
    return 1;
}
