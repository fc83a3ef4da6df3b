#pragma once
// A private settings store for one test: on Linux a fresh folder that KRL_STORE_DIR points at,
// on Windows the test keys removed from the registry before and after. Never the user's store.
#include <string>

class StoreSandbox
{
public:
    StoreSandbox();
    ~StoreSandbox();
    StoreSandbox(const StoreSandbox &) = delete;
    StoreSandbox &operator=(const StoreSandbox &) = delete;

    // The folder of the store file (Linux); empty on Windows.
    const std::string &folder() const { return folder_; }

    // Root of the keys that tests may create freely.
    static constexpr const char *kTestKey = "HKEY_CURRENT_USER\\Software\\KestrinLauncherTests";

private:
    std::string folder_;
    std::string previous_;
};
