// The version record that resources/launcher.rc puts into the program file carries the project's
// version: read back from a program built with the same resources, as Windows' file properties
// read it.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string ownVersionRecord()
{
    char path[MAX_PATH];
    EXPECT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    std::string record(size, '\0');
    if (size == 0 || !GetFileVersionInfoA(path, 0, size, record.data()))
        return {};
    return record;
}

std::string recordText(std::string &record, const char *name)
{
    char *text = nullptr;
    UINT length = 0;
    const std::string query = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(record.data(), query.c_str(), reinterpret_cast<void **>(&text), &length))
        return "(missing)";
    return std::string(text); // up to the value's own NUL
}

} // namespace

TEST(VersionRecordTest, CarriesTheProjectVersion)
{
    std::string record = ownVersionRecord();
    ASSERT_FALSE(record.empty()) << "the program file has no version record";

    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(record.data(), "\\", reinterpret_cast<void **>(&fixed), &length));
    auto dotted = [](DWORD high, DWORD low) {
        return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
               std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
    };
    EXPECT_EQ(dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS), KRL_PROJECT_VERSION);
    EXPECT_EQ(dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS), KRL_PROJECT_VERSION);

    // The texts: the major version, then the minor one in two digits ("5.00" for 5.0).
    EXPECT_EQ(recordText(record, "FileVersion"), KRL_PROJECT_VERSION_TEXT);
    EXPECT_EQ(recordText(record, "ProductVersion"), KRL_PROJECT_VERSION_TEXT);
    EXPECT_EQ(recordText(record, "OriginalFilename"), "kestrin-launcher.exe");
}
