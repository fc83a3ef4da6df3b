#pragma once
// The witness library (PaneWitness.cpp) loaded into the launcher by a message hook on its thread,
// to see or do what can only be seen or done from inside the launcher; unhooked when the object
// goes.
#include "platform/win32.h"

#include <string>

class WitnessHook
{
public:
    explicit WitnessHook(DWORD launcherThread)
    {
        std::string path = std::string("Z:") + KRL_PANE_WITNESS_PATH; // drive Z: is the root
        for (char &c : path)
            if (c == '/')
                c = '\\';
        library_ = LoadLibraryA(path.c_str());
        auto hook = reinterpret_cast<HOOKPROC>(
            reinterpret_cast<void *>(GetProcAddress(library_, "KeyWitnessHook")));
        hook_ = hook ? SetWindowsHookExA(WH_GETMESSAGE, hook, library_, launcherThread) : nullptr;
    }
    ~WitnessHook()
    {
        if (hook_)
            UnhookWindowsHookEx(hook_);
        if (library_)
            FreeLibrary(library_);
    }
    WitnessHook(const WitnessHook &) = delete;
    WitnessHook &operator=(const WitnessHook &) = delete;
    bool ok() const { return hook_ != nullptr; }

private:
    HMODULE library_ = nullptr;
    HHOOK hook_ = nullptr;
};
