#pragma once

namespace platform
{

// Makes the platform's common controls of version 6, which the program's manifest asks for,
// available before any control is created; nothing to do where there are no such controls.
void InitCommonControls();

} // namespace platform
