#pragma once
// The launcher's one way into the settings store. Keys are named by a store path, a root name and
// a sub path ("HKEY_LOCAL_MACHINE\SOFTWARE\..."). Operations never raise; each leaves the status
// of the last store function it called in lLastResult, which only this module reads, and gives
// the caller how it went: the status of the first store function that failed, with the reason the
// store gave for it, 0 when it did what was asked (a path without a root gives 1010). Every
// operation replaces its path argument by the sub path, so callers hand each call a fresh copy of
// the full path.
#include "ReadResult.h"
#include "platform/registry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// The read's status is in the result: the open's when there is no value, else the query's (2 for
// a value that the key lacks, 234 for one longer than the buffer). Only texts (REG_SZ) are read:
// a value of another type reads as one that the key lacks, 255 blanks with status 2.
[[nodiscard]] store::ReadResult ReadKeyValue(std::string &sKeyPath, const std::string &sValueName);
[[nodiscard]] platform::RegStatus
WriteKeyValue(std::string &sKeyPath, const std::string &sValueName, const std::string &sValue);
[[nodiscard]] platform::RegStatus CreateKeyPath(std::string &sKeyPath);
// CreateKeyPath and a WriteKeyValue for each of `values`, in one transaction where the store has
// them (the SQLite store on Linux): all of it is stored, or nothing. Returns the status, which is
// also left in lLastResult; a path without a root gives 1010 (lLastResult keeps the split's).
[[nodiscard]] platform::RegStatus CreateKeyWithValues(std::string &sKeyPath,
                                                      const platform::RegTexts &values);
[[nodiscard]] platform::RegStatus DeleteKeyPath(std::string &sKeyPath);

// Whether the key can be written now: it is opened as a create opens it (which the store refuses
// where it cannot write at all) and then for writing (which a key's rights may refuse), and
// closed. A key that does not exist is created.
[[nodiscard]] platform::RegStatus CheckKeyWritable(std::string &sKeyPath);

// Every text value of the key, whole, in the store's order; the open's status when the key
// cannot be opened (values are then left empty), else the listing's first failure or 0. Values of
// other types are passed over, and counted in `otherValues` when it is given.
[[nodiscard]] platform::RegStatus
ReadKeyValues(std::string &sKeyPath, std::vector<std::pair<std::string, std::string>> &values,
              std::size_t *otherValues = nullptr);

std::string RegErrorText(std::int32_t lCode);

// Leaves the code of `status` in lLastResult, and gives the status whole, with its reason.
[[nodiscard]] platform::RegStatus leftInLastResult(platform::RegStatus status);

// Shows the format message, a modal box under the application title; the window supplies it.
// Until it does, the message goes to standard error.
void SetMessageSink(std::function<void(const std::string &prompt)> sink);

} // namespace Reg
