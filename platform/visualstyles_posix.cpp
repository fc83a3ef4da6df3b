#include "visualstyles.h"

namespace platform
{
void InitCommonControls() {}
} // namespace platform
