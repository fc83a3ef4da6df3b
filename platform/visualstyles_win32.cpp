#include "visualstyles.h"
#include "win32.h"

#include <commctrl.h>

namespace platform
{
void InitCommonControls()
{
    // The window's trackbars and tooltip, and the standard controls in their version 6 styles.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    if (!InitCommonControlsEx(&classes))
        ::InitCommonControls();
}
} // namespace platform
