/*
 * Resolves the socket functions from wsock32.dll by name into one table that all callers share.
 */
#include "winsock_win32.h"

#include "systemlibrary_win32.h"

#include <type_traits>

namespace platform
{

const Winsock *winsock()
{
    // The initialiser runs once, even when threads make the first call together; a failed load
    // stays null and is not retried.
    static const Winsock *const loaded = []() -> const Winsock * {
        static Winsock functions{};
        HMODULE library = loadSystemLibrary("wsock32.dll");
        if (!library)
            return nullptr;
        bool complete = true;
        auto take = [&](auto &function, const char *name) {
            function = libraryEntry<std::remove_reference_t<decltype(function)>>(library, name);
            // One missing function keeps this false, whatever is found after it.
            complete = complete && function;
        };
#define KRL_WINSOCK_TAKE(name) take(functions.name, #name)
        KRL_WINSOCK_FUNCTIONS(KRL_WINSOCK_TAKE)
#undef KRL_WINSOCK_TAKE
        return complete ? &functions : nullptr;
    }();
    return loaded;
}

} // namespace platform
