#include "MessageBoxes.h"

namespace win32ui
{

void ShowMessage(const app::Message &message, HWND owner)
{
    UINT type = MB_OK | (message.icon == app::MessageIcon::Information ? MB_ICONINFORMATION
                         : message.icon == app::MessageIcon::Warning   ? MB_ICONWARNING
                                                                       : 0);
    if (!owner)
        type |= MB_TASKMODAL;
    MessageBoxA(owner, message.prompt.c_str(), message.caption.c_str(), type);
}

} // namespace win32ui
