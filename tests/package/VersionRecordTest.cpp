// The version record that resources/launcher.rc puts into the launcher's program file carries the
// project's version: read back from kestrin-launcher.exe as Windows' file properties read it.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The program file's path as the build names it; under Wine a Unix path is drive Z:.
std::string programFile()
{
    std::string path = KRL_LAUNCHER_FILE;
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    for (char &c : path)
        c = c == '/' ? '\\' : c;
    return path;
}

std::string versionRecord(const std::string &path)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    std::string record(size, '\0');
    if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, record.data()))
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
    std::string record = versionRecord(programFile());
    ASSERT_FALSE(record.empty()) << programFile() << " has no version record";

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
