#include "MessageBoxes.h"

namespace win32ui
{

void ShowMessage(const app::Message &message, HWND owner)
{
    UINT type = MB_OK;
    if (message.icon == app::MessageIcon::Information)
        type |= MB_ICONINFORMATION;
    else if (message.icon == app::MessageIcon::Warning)
        type |= MB_ICONWARNING;
    if (!owner)
        type |= MB_TASKMODAL;
    MessageBoxA(owner, message.prompt.c_str(), message.caption.c_str(), type);
}

} // namespace win32ui
