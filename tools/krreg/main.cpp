// krreg: the settings store from the command line, in the manner of Windows' reg command, over
// the same store as the launcher and the game client.
//
//   krreg query  KEY [/v NAME]
//   krreg add    KEY [/v NAME /d DATA] [/f]
//   krreg delete KEY [/v NAME] [/f]
//   krreg export KEY FILE [/y]
//   krreg import FILE
//   krreg --version
//
// Exit codes: 0 done, 1 the operation failed or was cancelled, 2 bad arguments (nothing changed).
#include "Arguments.h"
#include "Listing.h"
#include "Notation.h"
#include "RegFile.h"
#include "RegImport.h"
#include "platform/registrytransaction.h"
#include "platform/safefile.h"
#include "platform/syserror.h"
#include "store/StoreProblems.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace platform;
using namespace krreg;

namespace
{

// Gives back kFailed, so that a caller can print its error and end the operation in one statement,
// return fail(...). The message goes to standard error, which keeps it out of a query's listing on
// standard output.
int fail(const std::string &message)
{
    std::cerr << "ERROR: " << message << '\n';
    return kFailed;
}

int notFound()
{
    return fail("The system was unable to find the specified registry key or value.");
}

// A store error names the file at fault, and why the store refused it.
std::string statusText(RegStatus status)
{
    // Taken out before the store's own wording, because a missing key or value is an ordinary
    // answer here. The text matches notFound()'s, so both paths read alike to the user.
    if (status == kErrorFileNotFound)
        return "The system was unable to find the specified registry key or value.";
    return store::StoreFailureText(status);
}

// True only for a whole line of "y" or "yes" in either case. An empty line, other text or one with
// a space before it counts as no, and so does the end of input: a script without /f and without an
// answer changes nothing.
bool confirm(const std::string &question)
{
    std::cout << question << " (Yes/No)? " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return equalsNoCase(answer, "y") || equalsNoCase(answer, "yes");
}

void printValue(const Value &value)
{
    // The default value has an empty name in the store, so a label stands in for it; otherwise its
    // line would begin with the type.
    std::cout << "    " << (value.name.empty() ? "(Default)" : value.name) << "    "
              << typeName(value.type) << "    " << dataNotation(value) << '\n';
}

int query(const Key &key, const std::optional<std::string> &valueName)
{
    // Opened for reading only, since a query changes nothing. A missing key gets the plain
    // not-found message; any other non-zero status goes through statusText().
    OpenedKey opened(key, kKeyRead);
    if (opened.status() == kErrorFileNotFound)
        return notFound();
    if (opened.status())
        return fail(statusText(opened.status()));
    // With /v only that one value is shown, under the key's full name, and the subkeys are not
    // listed.
    if (valueName) {
        OpenedKey::Found found = opened.find(*valueName);
        if (found.status == kErrorFileNotFound)
            return notFound();
        if (found.status)
            return fail(statusText(found.status));
        std::cout << '\n' << key.full() << '\n';
        printValue(found.value);
        return 0;
    }
    Listed<Value> values = opened.values();
    Listed<std::string> subKeys = opened.subKeys();
    // Both lists are read and checked before the first line is printed, so a failure in either
    // gives an error alone and no half listing. When both failed, the values' status is the one
    // reported.
    if (values.status || subKeys.status)
        return fail(statusText(values.status ? values.status : subKeys.status));
    std::cout << '\n' << key.full() << '\n';
    for (const Value &value : values.items)
        printValue(value);
    // Subkeys are printed with their full path, not just their own name, so each line can be given
    // back as the KEY of another query.
    for (const std::string &sub : subKeys.items)
        std::cout << '\n' << key.full() << '\\' << sub;
    std::cout << '\n';
    return 0;
}

int add(const Key &key, const std::optional<std::string> &valueName,
        const std::optional<std::string> &data, bool force)
{
    // Without /v the command only makes the key, so there is nothing to overwrite and no question
    // to ask.
    if (valueName) {
        // Whether the value is there must be known before it may be overwritten.
        OpenedKey existing(key, kKeyRead);
        RegStatus status = existing.status();
        if (status == kErrorSuccess) {
            // From here status tells of the value and no longer of the key. Not found, whether for
            // the key or for the value, is let through below because the add then creates what is
            // missing; any other failure ends the command before a change. /f skips the question
            // but not this lookup.
            status = existing.find(*valueName).status;
            if (status == kErrorSuccess && !force &&
                !confirm("Value " + *valueName + " exists, overwrite"))
                return fail("The operation was cancelled.");
        }
        if (status != kErrorSuccess && status != kErrorFileNotFound)
            return fail(statusText(status));
    }
    RegKey created = 0;
    // Opens the key if it is there and creates it if not, so adding to an existing key is no
    // error.
    if (RegStatus status = RegCreateKeyA(key.root, key.path.c_str(), &created))
        return fail(statusText(status));
    RegStatus status = 0;
    if (valueName) {
        // /v without /d stores an empty text. The copy must be a named variable, because the call
        // below takes a pointer into it.
        const std::string text = data.value_or("");
        status = RegSetValueExA(created, valueName->c_str(), 0, kRegSz,
                                reinterpret_cast<const unsigned char *>(text.data()),
                                std::uint32_t(text.size()));
    }
    // Closed even when setting the value failed, so the handle is not leaked. The close has a
    // status of its own, and success is reported only if both were zero; the earlier failure wins.
    const RegStatus closed = RegCloseKey(created);
    if (status || closed)
        return fail(statusText(status ? status : closed));
    std::cout << "The operation completed successfully.\n";
    return 0;
}

int remove(const Key &key, const std::optional<std::string> &valueName, bool force)
{
    // An empty path means the root itself. Only deleting the key is refused: with /v, a value
    // directly on a root can still be deleted.
    if (!valueName && key.path.empty())
        return fail("A root key cannot be deleted.");
    // Read access is for the lookup of the value, write access for its deletion.
    OpenedKey opened(key, kKeyRead | kKeyWrite);
    if (opened.status() == kErrorFileNotFound)
        return notFound();
    if (opened.status())
        return fail(statusText(opened.status()));
    // The value is looked up before the question, so the user is never asked to confirm the
    // deletion of something that is not there.
    if (valueName) {
        RegStatus found = opened.find(*valueName).status;
        if (found == kErrorFileNotFound)
            return notFound();
        if (found)
            return fail(statusText(found));
    }
    const std::string question = valueName ? "Delete the registry value " + *valueName
                                           : "Permanently delete the registry key " + key.full();
    // The order of the test matters: with /f, confirm() is not called at all and standard input is
    // left unread.
    if (!force && !confirm(question))
        return fail("The operation was cancelled.");
    // The whole tree in one step, so that a failure leaves all of it.
    RegStatus status = valueName ? RegDeleteValueA(opened.handle(), valueName->c_str())
                                 : RegDeleteTreeA(key.root, key.path.c_str());
    // The handle is closed whatever the deletion gave. The close's status counts only when the
    // deletion succeeded, so it cannot hide the first error.
    if (RegStatus closed = opened.close(); !status)
        status = closed;
    if (status)
        return fail(statusText(status));
    std::cout << "The operation completed successfully.\n";
    return 0;
}

// Why the export's file was not written, in words, for what was found at its name.
std::string refusal(TargetKind found, const std::string &file)
{
    const std::string name = "The file " + file;
    switch (found) {
    // exportKey() lets Missing through on its first look, so it can arrive here only from the
    // outcome of the write.
    case TargetKind::Missing:
    case TargetKind::OwnFile:
        return name + " exists already; add /y to overwrite it.";
    case TargetKind::Link:
        return name + " is a symbolic link, which an export never writes through.";
    case TargetKind::Folder:
        return name + " is a folder.";
    case TargetKind::Fifo:
        return name + " is a fifo, not a regular file.";
    case TargetKind::Device:
        return name + " is a device, not a regular file.";
    case TargetKind::Special:
        return name + " is not a regular file.";
    case TargetKind::OtherOwner:
        return name + " belongs to another user.";
    }
    // Each case above returns, so this is reached only by a value outside those cases. With no
    // default label, a compiler can warn when a new kind of target has no text.
    return {};
}

int exportKey(const Key &key, const std::string &file, bool overwrite)
{
    // Looked at before the key is read, so that a refusal comes at once; looked at again when
    // the file is put in place.
    int error = 0;
    // Two separate answers: error says that the look itself failed, and found has meaning only
    // when error is zero.
    TargetKind found = targetKind(file, &error);
    if (error)
        return fail("Cannot write " + file + " (" + systemErrorText(error, file) +
                    "). Nothing was written.");
    // /y helps only against a regular file of the user's own. For example, Missing passes with or
    // without /y, OwnFile passes only with it, and Link or Folder is refused either way.
    if (found != TargetKind::Missing && !(found == TargetKind::OwnFile && overwrite))
        return fail(refusal(found, file) + " Nothing was written.");
    Tree tree = readTree(key);
    if (tree.status)
        return tree.status == kErrorFileNotFound ? notFound() : fail(statusText(tree.status));
    RegText text = regText(tree.keys);
    // The text is made in full before any file is touched, so a key that the format cannot express
    // leaves an existing file as it was.
    if (!text.refusal.empty())
        return fail("A .reg file cannot carry this key: " + text.refusal +
                    ". Nothing was written.");
    // The outcome has three forms: written; not written with an error, where call names the step
    // that failed; and not written without an error, where found says what stood in the way, such
    // as a file that appeared since the first look.
    WriteOutcome outcome = writeWholeFile(file, regFileBytes(text.text), overwrite);
    if (!outcome.written && outcome.error)
        return fail("Cannot write " + file + " (" + outcome.call + ": " +
                    systemErrorText(outcome.error, file) + "). Nothing was written.");
    if (!outcome.written)
        return fail(refusal(outcome.found, file) + " Nothing was written.");
    std::cout << "The operation completed successfully.\n";
    return 0;
}

int importFile(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened leaves the stream failed but not at its end, and is refused
    // here instead of being parsed as an empty file.
    if (!in && !in.eof())
        return fail("Cannot read " + file + ". Nothing was imported.");
    ParsedRegFile parsed = parseRegFile(bytes);
    if (parsed.error)
        return fail(file + ", line " + std::to_string(parsed.error->line) + ", column " +
                    std::to_string(parsed.error->column) + ": " + parsed.error->message + " (" +
                    parsed.format + "). Nothing was imported.");
    // The lambda's status decides the transaction's result. The promise that nothing was imported
    // is added only where kRegInOneTransactionIsWhole holds, since elsewhere changes made before
    // the failure may remain.
    if (RegStatus status = RegInOneTransaction([&] { return applyChanges(parsed.changes); }))
        return fail(statusText(status) +
                    (kRegInOneTransactionIsWhole ? " Nothing was imported." : ""));
    std::cout << "The operation completed successfully.\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // Asking for help is a success, but a call with no arguments prints the same text and gives
    // kBadArguments, so that a script notices it.
    if (args.empty() || args[0] == "/?" || args[0] == "-h" || args[0] == "--help") {
        std::cout << kUsage;
        return args.empty() ? kBadArguments : 0;
    }
    if (args[0] == "--version") {
        // The flush comes before the stream is tested, because a write error, such as a full disk
        // behind a redirect, may show only when the buffer is written out.
        std::cout << "krreg " << KRL_PROJECT_VERSION << '\n' << std::flush;
        return std::cout ? 0 : kFailed;
    }
    std::optional<Arguments> a = parseArguments(args);
    if (!a)
        return kBadArguments;
    // Whatever is not one of the four names compared here runs as an export, so a new operation
    // needs its own branch before the last. Import and export dereference file unchecked and rely
    // on parseArguments() having set it.
    int code = a->operation == "query"    ? query(a->key, a->valueName)
               : a->operation == "add"    ? add(a->key, a->valueName, a->data, a->force)
               : a->operation == "delete" ? remove(a->key, a->valueName, a->force)
               : a->operation == "import" ? importFile(*a->file)
                                          : exportKey(a->key, *a->file, a->overwrite);
    // Asked for after the operation, which is what uses the store. The note goes to standard error
    // and leaves the exit code alone.
    if (std::optional<std::string> notice = store::TakeSetAsideNotice())
        std::cerr << "NOTE: " << *notice << '\n';
    return code;
}
