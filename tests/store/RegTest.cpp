// The module Reg over the platform's store; the same tests run on the SQLite store (Linux) and on
// the Windows registry (under Wine).
#include "store/Reg.h"
#include "tests/support/StoreSandbox.h"
#include "tests/support/StoreTestHelpers.h"
#include "tests/support/TypedValues.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;
using namespace storetest;

namespace
{

// The root name is 18 characters long, so the first backslash is the 19th character. The split
// table below expects that 19, as positions count from 1.
const std::string kGameKeyPath = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvane Studios\\KestrinRealm";
// The same key as kTestSub, but with its root name in front. The module takes whole paths like
// this one, while the platform's calls take a root handle and the sub-path.
const std::string kTestKey = StoreSandbox::kTestKey;

// Each test gets a fresh fixture, so `messages` starts empty and holds just what the module
// reported during that test. Several tests also count on the test key being absent at their start.
class RegTest : public ::testing::Test
{
protected:
    // The sink belongs to the module as a whole, not to one object, and its lambda captures this
    // fixture.
    void SetUp() override
    {
        Reg::SetMessageSink([this](const std::string &prompt) { messages.push_back(prompt); });
    }
    // The lambda holds `this`, so it has to be taken out before the fixture is destroyed.
    // Otherwise a message from a later test would be pushed into a dead vector.
    void TearDown() override { Reg::SetMessageSink(nullptr); }

    // The raw data and length that the store holds for a value.
    static std::pair<RegStatus, std::string> raw(const std::string &subKey, const std::string &name)
    {
        // Goes past the module straight to the platform's calls, so a test can see the stored
        // bytes without the module's blank buffer or its cut at a NUL. The status is that of the
        // open if it fails, otherwise that of the query.
        RegKey key = 0;
        RegStatus status = RegOpenKeyExA(kHkeyCurrentUser, subKey.c_str(), 0, kKeyRead, &key);
        if (status)
            return {status, {}};
        unsigned char data[512];
        // `size` goes in as the buffer's capacity and comes out as the data's length.
        std::uint32_t size = sizeof data, type = 0;
        status = RegQueryValueExA(key, name.c_str(), nullptr, &type, data, &size);
        CloseReadKey(key);
        // On a failure the data is given as empty. For a value over 512 bytes `size` can come back
        // as the length needed, and building the string from it would read past the array.
        return {status, std::string(reinterpret_cast<char *>(data), status ? 0 : size)};
    }

    StoreSandbox sandbox;
    std::vector<std::string> messages;
};

// Must name the same key as kTestSub's counterpart kTestKey under HKEY_CURRENT_USER, because tests
// write through one and check through the other.
const std::string kTestSub = "Software\\KestrinLauncherTests";

// One path and all that a split leaves behind: the root handle (0 if none was found), the path
// after the call, the position of the first backslash counted from 1 (0 if there is none), and
// whether the format message is shown.
struct SplitCase {
    std::string path;
    RegKey root;
    std::string subPathAfter;
    std::int32_t backslashPosition;
    bool formatMessage;
};

TEST_F(RegTest, SplitKeyPathTable)
{
    // Two kinds of failure differ here. A malformed path (no exact "HKEY_" at its start, or its
    // only backslash at its end) keeps its text and shows the message. A well-formed path with an
    // unknown root gives root 0 in silence and is still cut: "HKEY_local_machine\SOFTWARE" becomes
    // "SOFTWARE", and "HKEY_" becomes empty. Only the first backslash splits, so a doubled one
    // leaves the second at the head of the sub-path.
    const SplitCase cases[] = {
        {kGameKeyPath, kHkeyLocalMachine, "SOFTWARE\\Halvane Studios\\KestrinRealm", 19, false},
        {"HKEY_CURRENT_USER", kHkeyCurrentUser, "", 0, false},
        {"HKEY_LOCAL_MACHINE\\", 0, "HKEY_LOCAL_MACHINE\\", 19, true},
        {"hkey_local_machine\\SOFTWARE", 0, "hkey_local_machine\\SOFTWARE", 19, true},
        {"HKEY_local_machine\\SOFTWARE", 0, "SOFTWARE", 19, false},
        {"", 0, "", 0, true},
        {"HKEY", 0, "HKEY", 0, true},
        {"HKEY_", 0, "", 0, false},
        {"HKEY_LOCAL_MACHINE\\\\SOFTWARE", kHkeyLocalMachine, "\\SOFTWARE", 19, false},
        {"HKEY_USERS\\A\\B", kHkeyUsers, "A\\B", 11, false},
        {" HKEY_USERS", 0, " HKEY_USERS", 0, true},
        {"HKEY_DYN_DATA\\x", kHkeyDynData, "x", 14, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("path \"" + c.path + "\"");
        messages.clear();
        // The split rewrites its argument, so it works on a copy and `c.path` stays whole for the
        // message check below.
        std::string path = c.path;
        RegKey root = 0x12345678; // whatever an earlier operation left
        Reg::SplitKeyPath(path, root);
        EXPECT_EQ(root, c.root);
        EXPECT_EQ(path, c.subPathAfter);
        // After a split lLastResult holds a position, not a status. For "HKEY_USERS\A\B" the root
        // name has 10 characters, so it is 11.
        EXPECT_EQ(Reg::lLastResult, c.backslashPosition);
        if (c.formatMessage) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], "Incorrect Format:\n\n" + c.path);
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
}

TEST_F(RegTest, RootNamesMatchWholeAndExactly)
{
    // The match is exact: another case or one trailing blank already gives 0, the value for an
    // unknown root.
    EXPECT_EQ(Reg::RootKeyFromName("HKEY_CLASSES_ROOT"), kHkeyClassesRoot);
    EXPECT_EQ(Reg::RootKeyFromName("HKEY_PERFORMANCE_DATA"), kHkeyPerformanceData);
    EXPECT_EQ(Reg::RootKeyFromName("HKEY_CURRENT_CONFIG"), kHkeyCurrentConfig);
    EXPECT_EQ(Reg::RootKeyFromName("HKEY_LOCAL_MACHINE "), 0u);
    EXPECT_EQ(Reg::RootKeyFromName("HKEY_Local_Machine"), 0u);
    EXPECT_EQ(Reg::RootKeyFromName(""), 0u);
}

TEST_F(RegTest, OperationsLeaveTheSubPathInTheirArgument)
{
    std::string path = kGameKeyPath;
    EXPECT_EQ(Reg::CreateKeyPath(path), 0);
    EXPECT_EQ(path, "SOFTWARE\\Halvane Studios\\KestrinRealm");
    // The path has to be set anew before every operation. The call before left it without its
    // root, and such a path would be refused as malformed.
    path = kGameKeyPath;
    EXPECT_EQ(Reg::WriteKeyValue(path, "Graphic", "3"), 0);
    EXPECT_EQ(path, "SOFTWARE\\Halvane Studios\\KestrinRealm");
    path = kGameKeyPath;
    EXPECT_EQ(Reg::ReadKeyValue(path, "Graphic"), "3");
    EXPECT_EQ(path, "SOFTWARE\\Halvane Studios\\KestrinRealm");
    // The root of the last operation stays in the module's shared hRootKey after the call has
    // returned.
    EXPECT_EQ(Reg::hRootKey, kHkeyLocalMachine);
}

TEST_F(RegTest, TextsReadBackAsWritten)
{
    createKey(kTestKey);
    writeValue(kTestKey, "ColorBPP", "16");
    EXPECT_EQ(readValue(kTestKey, "ColorBPP"), "16");
    writeValue(kTestKey, "Empty", "");
    // 255 characters is exactly the size of the module's read buffer, the longest text that can
    // come back whole.
    const std::string full(255, 'x');
    writeValue(kTestKey, "Full", full);
#ifdef _WIN32
    // Wine's query counts the NUL that it appends, leaves the buffer alone for empty data, and
    // wants room for a NUL after 255 characters; the read then gives the blank buffer.
    EXPECT_EQ(raw(kTestSub, "ColorBPP"), std::make_pair(RegStatus(0), std::string("16", 3)));
    // Only the status is compared here, since the buffer is left alone for empty data.
    EXPECT_EQ(raw(kTestSub, "Empty").first, 0);
    EXPECT_EQ(readValue(kTestKey, "Empty"), std::string(255, ' '));
    EXPECT_EQ(readValue(kTestKey, "Full"), std::string(255, ' '));
#else
    // Stored without a terminating NUL, yet read back whole.
    EXPECT_EQ(raw(kTestSub, "ColorBPP"), std::make_pair(RegStatus(0), std::string("16")));
    EXPECT_EQ(raw(kTestSub, "Empty"), std::make_pair(RegStatus(0), std::string()));
    EXPECT_EQ(readValue(kTestKey, "Empty"), "");
    EXPECT_EQ(readValue(kTestKey, "Full"), full);
#endif

    // A byte above 127 that is not valid UTF-8 by itself, quotes, a line break and a tab: text has
    // to come back byte for byte, with no conversion or escaping.
    const std::string bytes = "caf\xe9 \"quoted\" ;$(x)\n\tend";
    writeValue(kTestKey, "Bytes", bytes);
    EXPECT_EQ(readValue(kTestKey, "Bytes"), bytes);
    EXPECT_TRUE(messages.empty());
}

TEST_F(RegTest, MissingValueReadsAsTheBlankBuffer)
{
    createKey(kTestKey);
    store::ReadResult result = readValue(kTestKey, "Graphic");
    ASSERT_TRUE(result.hasValue());
    // A value missing from an existing key still counts as a result: 255 blanks, not an empty
    // text. Callers that test for "" will not notice it; the result's status tells them.
    EXPECT_EQ(result, std::string(255, ' '));
    EXPECT_FALSE(result == "");
    EXPECT_EQ(Reg::lLastResult, 0); // the close's status
}

TEST_F(RegTest, MissingKeyGivesNoValueWithoutAMessage)
{
    store::ReadResult result = readValue(kTestKey + "\\Nowhere", "Graphic");
    EXPECT_FALSE(result.hasValue());
    // A result without a value equals no text, not even "", although text() gives "". Comparing
    // and taking the text therefore answer differently.
    EXPECT_FALSE(result == "0");
    EXPECT_FALSE(result == "");
    EXPECT_EQ(result.text(), "");
    EXPECT_EQ(Reg::lLastResult, kErrorFileNotFound);
    EXPECT_TRUE(messages.empty());
}

TEST_F(RegTest, UnknownRootReadsErrorAndWritesNothing)
{
    EXPECT_EQ(readValue("HKEY_NOWHERE\\Software", "Graphic"), "Error");
    // The position of the backslash again, not an error code: "HKEY_NOWHERE" has 12 characters.
    // The split was the last step to set it, as no key was opened.
    EXPECT_EQ(Reg::lLastResult, 13);
    // The key has to exist, so that the write below can fail only because of its root name and not
    // for want of a key.
    createKey(kTestKey);
    writeValue("HKEY_Current_User\\" + kTestSub, "Graphic", "1");
    EXPECT_EQ(raw(kTestSub, "Graphic").first, kErrorFileNotFound);
    EXPECT_TRUE(messages.empty());
}

TEST_F(RegTest, MalformedPathShowsTheFormatMessageAndTouchesNothing)
{
    EXPECT_EQ(readValue("HKEY_CURRENT_USER\\", "x"), "Error");
    writeValue("hkey_current_user\\" + kTestSub, "x", "1");
    // One message for each of the two calls, in order, so the second entry belongs to the write.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "Incorrect Format:\n\nhkey_current_user\\" + kTestSub);
    EXPECT_EQ(raw(kTestSub, "x").first, kErrorFileNotFound);
}

TEST_F(RegTest, WriteNeedsAnExistingKey)
{
    // A write does not create its key. It fails, and the read after it shows that no key came into
    // being.
    writeValue(kTestKey, "Graphic", "2");
    EXPECT_EQ(Reg::lLastResult, kErrorFileNotFound);
    EXPECT_FALSE(readValue(kTestKey, "Graphic").hasValue());

    createKey(kTestKey);
    EXPECT_EQ(Reg::lLastResult, 0);
    writeValue(kTestKey, "Graphic", "2");
    EXPECT_EQ(Reg::lLastResult, 0);
    EXPECT_EQ(readValue(kTestKey, "Graphic"), "2");
}

// What each operation gives its caller: the first failure, not the close's status that
// lLastResult ends with.
TEST_F(RegTest, EachOperationGivesTheStatusOfItsFirstFailure)
{
    const std::string missing = kTestKey + "\\Nowhere";
    EXPECT_EQ(readValue(missing, "Graphic").status(), kErrorFileNotFound);
    EXPECT_EQ(writeValue(missing, "Graphic", "1"), kErrorFileNotFound);
    // The returned status names the bad root, while lLastResult holds only the backslash's
    // position for the same path.
    EXPECT_EQ(readValue("HKEY_NOWHERE\\Software", "Graphic").status(), kErrorBadKey);
    EXPECT_EQ(writeValue("HKEY_NOWHERE\\Software", "Graphic", "1"), kErrorBadKey);
    EXPECT_EQ(createKey(kTestKey), kErrorSuccess);
    EXPECT_EQ(readValue(kTestKey, "Graphic").status(), kErrorFileNotFound); // the 255 blanks
    EXPECT_EQ(writeValue(kTestKey, "Graphic", "1"), kErrorSuccess);
    EXPECT_EQ(readValue(kTestKey, "Graphic").status(), kErrorSuccess);
    // The write has no 255-character limit, but the read has, so a text can be stored whole and
    // still come back cut with kErrorMoreData.
    EXPECT_EQ(writeValue(kTestKey, "Long", std::string(300, 'l')), kErrorSuccess);
    EXPECT_EQ(readValue(kTestKey, "Long").status(), kErrorMoreData);
    std::string path = missing;
    EXPECT_EQ(Reg::DeleteKeyPath(path), kErrorFileNotFound);
}

TEST_F(RegTest, TheWholeKeyIsReadAndJudgedForWriting)
{
    // The stale entry shows that the list is emptied even when the key cannot be read, so a caller
    // never takes old values for the key's own.
    std::vector<std::pair<std::string, std::string>> values{{"stale", "x"}};
    std::string path = kTestKey;
    EXPECT_EQ(Reg::ReadKeyValues(path, values), kErrorFileNotFound);
    EXPECT_TRUE(values.empty());
    path = kTestKey;
    EXPECT_EQ(Reg::CheckKeyWritable(path), kErrorSuccess); // made where missing
    // Far beyond the 255-character buffer of a single read, and beyond 64 KiB as well: the
    // whole-key read must not cut it.
    const std::string big(70000, 'b');
    writeValue(kTestKey, "Big", big);
    writeValue(kTestKey, "Small", "s");
    path = kTestKey;
    EXPECT_EQ(Reg::ReadKeyValues(path, values), kErrorSuccess);
    // The loop below looks values up by name, so their order is left open here.
    ASSERT_EQ(values.size(), 2u);
    for (const auto &[name, text] : values)
        EXPECT_EQ(text, name == "Big" ? big : "s") << name;
}

TEST_F(RegTest, CreateMakesEveryMissingLevelAndKeepsExistingValues)
{
    const std::string deep = kTestKey + "\\One\\Two\\Three";
    createKey(deep);
    EXPECT_EQ(Reg::lLastResult, 0);
    writeValue(deep, "Network", "1");
    // Creating a key that is already there succeeds and must leave its values alone.
    createKey(deep);
    EXPECT_EQ(Reg::lLastResult, 0);
    EXPECT_EQ(readValue(deep, "Network"), "1");
    // Blanks instead of no value prove that the level between was made as a key of its own, and
    // that the value went only to the deepest one.
    EXPECT_EQ(readValue(kTestKey + "\\One", "Network"), std::string(255, ' '));
    // Key names match without regard to case as well.
    EXPECT_EQ(readValue(kTestKey + "\\ONE\\two\\THREE", "network"), "1");
}

TEST_F(RegTest, CreateKeyWithValuesMakesTheKeyAndWritesEveryText)
{
    const std::string deep = kTestKey + "\\Made\\With";
    createKey(kTestKey);
    writeValue(kTestKey, "Kept", "yes");
    std::string path = deep;
    // Three pairs make two values, because "Graphic" and "graphic" are one name to the store.
    EXPECT_EQ(Reg::CreateKeyWithValues(path, {{"Graphic", "3"}, {"Empty", ""}, {"graphic", "2"}}),
              0);
    EXPECT_EQ(path, "Software\\KestrinLauncherTests\\Made\\With");
    EXPECT_EQ(Reg::lLastResult, 0);
    EXPECT_EQ(readValue(deep, "GRAPHIC"), "2"); // the later of two names that differ in case
    EXPECT_EQ(raw(kTestSub + "\\Made\\With", "Empty"), std::make_pair(RegStatus(0), std::string()));
    path = kTestKey;
    // On an existing key the call adds to what is there; it does not replace the key's contents.
    EXPECT_EQ(Reg::CreateKeyWithValues(path, {{"Added", "1"}}), 0);
    EXPECT_EQ(readValue(kTestKey, "Kept"), "yes");
    EXPECT_EQ(readValue(kTestKey, "Added"), "1");
    path = "HKEY_NOWHERE\\Sub";
    EXPECT_EQ(Reg::CreateKeyWithValues(path, {{"Added", "1"}}), kErrorBadKey);
    EXPECT_TRUE(messages.empty());
}

TEST_F(RegTest, NamesDifferingInCaseAddressOneValue)
{
    createKey(kTestKey);
    writeValue(kTestKey, "MUSIC", "ON");
    writeValue(kTestKey, "Music", "OFF");
    EXPECT_EQ(readValue(kTestKey, "music"), "OFF");
    // The second write replaced the first value, where two names side by side would have given 2.
    EXPECT_EQ(valueNames(kHkeyCurrentUser, kTestSub).size(), 1u);
}

TEST_F(RegTest, DeleteRemovesALeafButNotAKeyWithSubKeys)
{
    createKey(kTestKey + "\\Parent\\Child");
    std::string path = kTestKey + "\\Parent";
    // Any failure will do; no particular code is asked for.
    EXPECT_NE(Reg::DeleteKeyPath(path), 0);
    EXPECT_NE(Reg::lLastResult, 0);
    // The blank buffer means that the child key still exists: the refused delete took nothing with
    // it.
    EXPECT_EQ(readValue(kTestKey + "\\Parent\\Child", "x"), std::string(255, ' '));

    path = kTestKey + "\\Parent\\Child";
    EXPECT_EQ(Reg::DeleteKeyPath(path), 0);
    EXPECT_EQ(Reg::lLastResult, 0);
    EXPECT_FALSE(readValue(kTestKey + "\\Parent\\Child", "x").hasValue());
    // With its child gone the parent is a leaf, so the same delete that failed above now succeeds.
    // A tree has to be deleted from the bottom up.
    path = kTestKey + "\\Parent";
    EXPECT_EQ(Reg::DeleteKeyPath(path), 0);
    EXPECT_EQ(Reg::lLastResult, 0);
    EXPECT_FALSE(readValue(kTestKey + "\\Parent", "x").hasValue());
}

TEST_F(RegTest, ReadHandleCannotWriteAndWriteHandleCannotRead)
{
    createKey(kTestKey);
    RegKey key = 0;
    ASSERT_EQ(RegOpenKeyExA(kHkeyCurrentUser, kTestSub.c_str(), 0, kKeyRead, &key), 0);
    const unsigned char data[] = "1";
    // The length of 1 leaves out the literal's NUL, so the data would be the single character.
    EXPECT_EQ(RegSetValueExA(key, "x", 0, kRegSz, data, 1), kErrorAccessDenied);
    CloseReadKey(key);
    ASSERT_EQ(RegOpenKeyExA(kHkeyCurrentUser, kTestSub.c_str(), 0, kKeyWrite, &key), 0);
    EXPECT_EQ(RegSetValueExA(key, "x", 0, kRegSz, data, 1), 0);
    unsigned char buffer[8];
    std::uint32_t size = sizeof buffer;
    // Write access does not include reading; code that needs both has to open the key with
    // kKeyAllAccess, as EveryTypeIsKeptAndOnlyTextsAreRead does.
    EXPECT_EQ(RegQueryValueExA(key, "x", nullptr, nullptr, buffer, &size), kErrorAccessDenied);
    EXPECT_EQ(RegCloseKey(key), 0);
}

TEST_F(RegTest, QueryReportsMoreDataAndLeavesTheBufferForAMissingValue)
{
    createKey(kTestKey);
    writeValue(kTestKey, "Long", std::string(300, 'y'));
    RegKey key = 0;
    ASSERT_EQ(RegOpenKeyExA(kHkeyCurrentUser, kTestSub.c_str(), 0, kKeyRead, &key), 0);
    std::string buffer(255, ' ');
    std::uint32_t size = 255;
    EXPECT_EQ(RegQueryValueExA(key, "Long", nullptr, nullptr,
                               reinterpret_cast<unsigned char *>(buffer.data()), &size),
              kErrorMoreData);
    // The first query changed `size` to the length of the data. Left at 300, it would promise the
    // next call more room than the 255 bytes there are.
    size = 255;
    buffer.assign(255, ' ');
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr,
                               reinterpret_cast<unsigned char *>(buffer.data()), &size),
              kErrorFileNotFound);
    // An untouched buffer is what makes the module's read of a missing value come out as 255
    // blanks.
    EXPECT_EQ(buffer, std::string(255, ' '));
    CloseReadKey(key);
    // Longer than the buffer: the read gives what the buffer holds, 255 characters.
    EXPECT_EQ(readValue(kTestKey, "Long").text().size(), 255u);
}

// What a query gives for `value`: its data as it was set. Wine's query of a text stored without a
// NUL counts the NUL that it appends.
std::string queriedData(const RegValue &value)
{
#ifdef _WIN32
    const bool text =
        value.type == kRegSz || value.type == kRegExpandSz || value.type == kRegMultiSz;
    // Only a text with data and without a NUL at its end grows: "7" becomes two bytes, while empty
    // data and "ends" with its NUL stay as they are.
    if (text && !value.data.empty() && value.data.back() != '\0')
        return value.data + '\0';
#endif
    return value.data;
}

// Every type is kept with its data, byte for byte, and queried back with its type; the module's
// reads see texts only: any other value is one that the key lacks, to a read and to the whole-key
// read alike. A write of the module is a text, and replaces what was there, type and all.
TEST_F(RegTest, EveryTypeIsKeptAndOnlyTextsAreRead)
{
    ASSERT_EQ(createKey(kTestKey), 0);
    RegKey key = 0;
    // One handle both sets and queries here, so it needs full access.
    ASSERT_EQ(RegOpenKeyExA(kHkeyCurrentUser, kTestSub.c_str(), 0, kKeyAllAccess, &key), 0);
    for (const RegValue &value : everyType()) {
        SCOPED_TRACE(value.name);
        EXPECT_EQ(RegSetValueExA(key, value.name.c_str(), 0, value.type,
                                 reinterpret_cast<const unsigned char *>(value.data.data()),
                                 std::uint32_t(value.data.size())),
                  0);
        // A null buffer asks for type and size alone. The 99 makes sure that the type compared
        // below was written by the query.
        std::uint32_t type = 99, size = 0;
        EXPECT_EQ(RegQueryValueExA(key, value.name.c_str(), nullptr, &type, nullptr, &size), 0);
        EXPECT_EQ(type, value.type);
        // The size just learned is the capacity for the second query, which fetches the data
        // itself.
        std::string data(size, '?');
        EXPECT_EQ(RegQueryValueExA(key, value.name.c_str(), nullptr, &type,
                                   reinterpret_cast<unsigned char *>(data.data()), &size),
                  0);
        EXPECT_EQ(data.substr(0, size), queriedData(value));
        store::ReadResult read = readValue(kTestKey, value.name);
        if (value.type == kRegSz) {
            // The module's read ends a text at its first NUL. Without one, find gives npos and
            // substr takes the whole text.
            EXPECT_EQ(read, value.data.substr(0, value.data.find('\0')));
        } else {
            EXPECT_EQ(read, std::string(255, ' '));
            EXPECT_EQ(read.status(), kErrorFileNotFound);
        }
    }
    EXPECT_EQ(RegCloseKey(key), 0);
    std::vector<std::pair<std::string, std::string>> texts;
    std::size_t others = 0;
    std::string path = kTestKey;
    // The optional third argument counts the values that were passed over because they are not
    // texts.
    EXPECT_EQ(Reg::ReadKeyValues(path, texts, &others), 0);
    // Both the order and the cut at the NUL are compared: the second text was stored with a NUL
    // and is listed without it.
    const decltype(texts) expected = {{"Text", "a text"}, {"Text with its NUL", "ends"}};
    EXPECT_EQ(texts, expected);
    // The 2 stands for the two kRegSz values in everyType(); another text added there changes this
    // count and the list above.
    EXPECT_EQ(others, everyType().size() - 2);

    EXPECT_EQ(writeValue(kTestKey, "Dword", "7"), 0);
    EXPECT_EQ(readValue(kTestKey, "Dword"), "7");
    ASSERT_EQ(RegOpenKeyExA(kHkeyCurrentUser, kTestSub.c_str(), 0, kKeyRead, &key), 0);
    std::uint32_t type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Dword", nullptr, &type, nullptr, &size), 0);
    EXPECT_EQ(type, kRegSz);
    // One byte on the SQLite store, two under Wine, which counts its NUL.
    EXPECT_EQ(size, queriedData({"", kRegSz, "7"}).size());
    CloseReadKey(key);
}

// One call sets values of every type, creating the key; queried back as each was given.
TEST_F(RegTest, ValuesOfEveryTypeAreSetTogether)
{
    ASSERT_EQ(RegSetValues(kHkeyCurrentUser, (kTestSub + "\\Typed").c_str(), everyType()), 0);
    RegKey key = 0;
    ASSERT_EQ(RegOpenKeyExA(kHkeyCurrentUser, (kTestSub + "\\Typed").c_str(), 0, kKeyRead, &key),
              0);
    for (const RegValue &value : everyType()) {
        SCOPED_TRACE(value.name);
        // Each value of everyType() has to fit into these 64 bytes, or its query gives an error
        // instead of 0.
        unsigned char data[64];
        std::uint32_t type = 99, size = sizeof data;
        EXPECT_EQ(RegQueryValueExA(key, value.name.c_str(), nullptr, &type, data, &size), 0);
        EXPECT_EQ(type, value.type);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(data), size), queriedData(value));
    }
    CloseReadKey(key);
}

TEST(RegErrorTextTest, Table)
{
    // Several codes share one text, and an unlisted code, 0 included, gives its number. A number
    // that is not negative has a blank where the minus sign would stand, hence three blanks before
    // 6 but two before -5. The smallest 32-bit value is written as a subtraction because
    // 2147483648 does not fit an int literal.
    const std::pair<std::int32_t, std::string> cases[] = {
        {1009, "The Registry Database is corrupt!"},
        {1015, "The Registry Database is corrupt!"},
        {2, "Bad Key Name"},
        {1010, "Bad Key Name"},
        {1011, "Can't Open Key"},
        {4, "Can't Read Key"},
        {1012, "Can't Read Key"},
        {5, "Access to this key is denied"},
        {1013, "Can't Write Key"},
        {8, "Out of memory"},
        {14, "Out of memory"},
        {87, "Invalid Parameter"},
        {234, "There is more data than the buffer has been allocated to hold."},
        {0, "Undefined Error Code:   0"},
        {6, "Undefined Error Code:   6"},
        {1234567, "Undefined Error Code:   1234567"},
        {-5, "Undefined Error Code:  -5"},
        {-2147483647 - 1, "Undefined Error Code:  -2147483648"},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(Reg::RegErrorText(code), text) << "code " << code;
}

} // namespace
