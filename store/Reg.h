#pragma once
// The launcher's one way into the settings store. Keys are named by a store path, a root name and
// a sub path ("HKEY_LOCAL_MACHINE\SOFTWARE\..."). Operations never raise; each leaves the status
// of the last store function it called in lLastResult. Every operation replaces its path argument
// by the sub path, so callers hand each call a fresh copy of the full path.
#include "ReadResult.h"
#include "platform/registry.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Reg
{

// Module state, shared by all operations and never reset.
extern platform::RegKey hRootKey;
extern platform::RegKey hOpenKey;
extern std::int32_t lLastResult;
extern std::string sReadBuffer;
extern std::int32_t lReadBufferSize;

constexpr int kReadBufferLength = 255;

// Splits sKeyPath into its root handle and sub path; shows the format message for a path that
// does not start with "HKEY_" or ends with a backslash, and then leaves sKeyPath alone.
void SplitKeyPath(std::string &sKeyPath, platform::RegKey &hRoot);
platform::RegKey RootKeyFromName(const std::string &sRootName);

ReadResult ReadKeyValue(std::string &sKeyPath, const std::string &sValueName);
void WriteKeyValue(std::string &sKeyPath, const std::string &sValueName, const std::string &sValue);
void CreateKeyPath(std::string &sKeyPath);
// CreateKeyPath and a WriteKeyValue for each of `values`, in one transaction where the store has
// them (the SQLite store on Linux): all of it is stored, or nothing. Returns the status, which is
// also left in lLastResult; a path without a root gives 1010 (lLastResult keeps the split's).
[[nodiscard]] std::int32_t CreateKeyWithValues(std::string &sKeyPath,
                                               const platform::RegTexts &values);
void DeleteKeyPath(std::string &sKeyPath);

std::string RegErrorText(std::int32_t lCode);

// Shows the format message, a modal box under the application title; the window supplies it.
// Until it does, the message goes to standard error.
void SetMessageSink(std::function<void(const std::string &prompt)> sink);

} // namespace Reg
