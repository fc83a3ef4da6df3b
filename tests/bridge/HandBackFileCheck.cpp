// Creates each file named on the command line (relative to the working folder) as the Wine bridge
// creates its hand-back, and prints "name=created", "name=exists" (ERROR_FILE_EXISTS) or
// "name=error N" for each. HandBackFileCheck.cmake plants what lies at those names beforehand
// and looks at the files afterwards, from outside Wine.
#include "winebridge/HandBackFile.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        HANDLE file = winebridge::createOwnerOnlyFile(std::wstring(name.begin(), name.end()));
        DWORD error = GetLastError();
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, "written", 7, &written, nullptr);
            CloseHandle(file);
            std::printf("%s=created\n", name.c_str());
        } else if (error == ERROR_FILE_EXISTS) {
            std::printf("%s=exists\n", name.c_str());
        } else {
            std::printf("%s=error %lu\n", name.c_str(), error);
        }
    }
    return 0;
}
