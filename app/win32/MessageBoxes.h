#pragma once
// The launcher's message boxes in the Win32 window: modal, one OK button, with the information
// icon, the warning icon or none.
#include "app/core/Message.h"
#include "platform/win32.h"

namespace win32ui
{

// Modal to `owner` (nullptr before the window shows). A box that cannot be shown is passed over.
void ShowMessage(const app::Message &message, HWND owner);

} // namespace win32ui
