#include "visualstyles.h"
#include "win32.h"

#include <commctrl.h>

namespace platform
{
void InitCommonControls()
{
    ::InitCommonControls();
}
} // namespace platform
