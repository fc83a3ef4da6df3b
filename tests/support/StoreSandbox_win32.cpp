/*
 * Empties the test keys from the registry before and after a test, so that no values carry over.
 */
#include "StoreSandbox.h"
#include "platform/win32.h"

namespace
{
void clearTestKeys()
{
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\KestrinLauncherTests");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Halvane Studios");
}
} // namespace

StoreSandbox::StoreSandbox()
{
    clearTestKeys();
}
StoreSandbox::~StoreSandbox()
{
    clearTestKeys();
}
