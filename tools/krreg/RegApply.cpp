// An import's changes made on the store, through the registry functions.
#include "RegImport.h"

#include <utility>

using namespace platform;

namespace krreg
{

RegStatus applyChanges(const std::vector<Change> &changes)
{
    RegKey open = 0;
    RegStatus status = kErrorSuccess;
    for (const Change &change : changes) {
        const char *name = change.name.c_str();
        switch (change.kind) {
        case Change::Kind::DeleteKey:
        case Change::Kind::CreateKey:
            // The close ends the changes made on the key before: a failure there is theirs.
            if (open && (status = RegCloseKey(std::exchange(open, 0))))
                break;
            if (change.kind == Change::Kind::CreateKey)
                status = RegCreateKeyA(change.key.root, change.key.path.c_str(), &open);
            else if ((status = RegDeleteTreeA(change.key.root, change.key.path.c_str())) ==
                     kErrorFileNotFound)
                status = kErrorSuccess; // nothing there to delete
            break;
        case Change::Kind::SetValue:
            status = RegSetValueExA(open, name, 0, change.type,
                                    reinterpret_cast<const unsigned char *>(change.data.data()),
                                    std::uint32_t(change.data.size()));
            break;
        case Change::Kind::DeleteValue:
            if ((status = RegDeleteValueA(open, name)) == kErrorFileNotFound)
                status = kErrorSuccess;
            break;
        }
        if (status)
            break;
    }
    if (open) {
        const RegStatus closed = RegCloseKey(open);
        if (!status)
            status = closed;
    }
    return status;
}

} // namespace krreg
