#include "syserror.h"
#include "win32.h"

#include <cctype>

namespace platform
{
namespace
{

// An insert of a system message: %1 to %99, with an optional printf form (%1!s!).
std::size_t insertLength(const std::string &text, std::size_t at)
{
    std::size_t end = at + 1;
    while (end < text.size() && end < at + 3 && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
    if (end == at + 1 || text[at + 1] == '0')
        return 0;
    if (end < text.size() && text[end] == '!') {
        std::size_t close = text.find('!', end + 1);
        if (close != std::string::npos)
            end = close + 1;
    }
    return end - at;
}

// Each insert filled with the subject; without one, each is left out with the word that leads
// to it ("for %1", "of %1") and the blank beside it, and the sentence starts with a capital.
std::string fillInserts(std::string text, const std::string &subject)
{
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at)) {
        std::size_t length = insertLength(text, at);
        if (length == 0) {
            ++at;
            continue;
        }
        if (!subject.empty()) {
            text.replace(at, length, subject);
            at += subject.size();
            continue;
        }
        std::size_t begin = at, end = at + length;
        static const char *const kLeading[] = {" for ", " of ", " in ", " to ",    " from ",
                                               " on ",  " at ", " by ", " named ", " "};
        for (const char *word : kLeading) {
            std::string leading(word);
            if (begin >= leading.size() &&
                text.compare(begin - leading.size(), leading.size(), leading) == 0) {
                begin -= leading.size();
                break;
            }
        }
        if (begin == at && end < text.size() && text[end] == ' ')
            ++end; // at the start: "%1 is not a valid ..."
        text.erase(begin, end - begin);
        at = begin;
    }
    std::size_t first = text.find_first_not_of(' ');
    text.erase(0, first == std::string::npos ? text.size() : first);
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

} // namespace

std::string systemErrorText(int code, const std::string &subject)
{
    char *text = nullptr;
    // The inserts are filled here, not by FormatMessage, which would read arguments for them
    // that it is not given.
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char *>(&text), 0, nullptr);
    std::string result = length ? std::string(text, length) : "error " + std::to_string(code);
    LocalFree(text);
    while (!result.empty() &&
           (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
        result.pop_back();
    return fillInserts(result, subject);
}

void throwSystemError(const std::string &call, int code, const std::string &subject)
{
    throw PlatformError(call + ": " + systemErrorText(code, subject));
}

} // namespace platform
