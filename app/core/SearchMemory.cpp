// The search's memory of the folders it read, in its file.
#include "SearchMemory.h"

#include <charconv>
#include <system_error>
#include <type_traits>

namespace app
{
namespace
{

// The search's memory as kept: a version line, then for each folder its path, stamp, count,
// executable's place ("-" for none), the number of its folders to walk and each one's place and
// name, every field ended by a NUL (the one byte no path or name holds).
constexpr std::string_view kMemoryVersion = "kestrin-client-search 1";

} // namespace

// Writes each folder's fields in the order searchMemoryFrom reads them back. With 5 entries, the
// client at place 3 and one folder "Games" at place 2, the fields after the four of the stamp are
// 5, 3, 1, 2, Games. The flags of a FolderRead are not written, and reading sets them as for a
// folder read whole, so `reads` must hold only such folders.
std::string searchMemoryText(const std::vector<std::pair<std::string, FolderRead>> &reads)
{
    std::string text(kMemoryVersion);
    text += '\0';
    auto field = [&text](const auto &value) {
        if constexpr (std::is_integral_v<std::decay_t<decltype(value)>>)
            text += std::to_string(value);
        else
            text += value;
        text += '\0';
    };
    for (const auto &[path, read] : reads) {
        field(path);
        field(std::uint64_t(read.stamp.device));
        field(std::uint64_t(read.stamp.inode));
        field(read.stamp.modified);
        field(read.stamp.changed);
        field(read.count);
        read.client ? field(*read.client) : field("-");
        field(read.folders.size());
        for (const auto &[place, name] : read.folders) {
            field(place);
            field(name);
        }
    }
    return text;
}

SearchMemory searchMemoryFrom(std::string_view text)
{
    std::size_t at = 0;
    // Takes the text up to the next NUL and moves `at` past it; a last field without its NUL, as
    // in a file cut short, fails.
    auto field = [&](std::string_view &value) {
        const std::size_t end = text.find('\0', at);
        if (end == std::string_view::npos)
            return false;
        value = text.substr(at, end - at);
        at = end + 1;
        return true;
    };
    auto parse = [](std::string_view digits, auto &value) {
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The whole field must be the number: an empty one, "12x", one too large for its type, or
        // "-1" for an unsigned value fails.
        return !digits.empty() && error == std::errc() && end == digits.data() + digits.size();
    };
    auto number = [&](auto &value) {
        std::string_view digits;
        return field(digits) && parse(digits, value);
    };
    SearchMemory memory;
    std::string_view version;
    if (!field(version) || version != kMemoryVersion)
        return {};
    while (at < text.size()) {
        std::string_view path, client;
        std::uint64_t device = 0, inode = 0;
        FolderRead read;
        std::size_t folders = 0;
        if (!field(path) || path.empty() || path[0] != '/' || !number(device) || !number(inode) ||
            !number(read.stamp.modified) || !number(read.stamp.changed) || !number(read.count))
            return {};
        read.stamp.device = dev_t(device);
        read.stamp.inode = ino_t(inode);
        if (!field(client))
            return {};
        if (client != "-") {
            std::size_t place = 0;
            // Places count from 0, so with 5 entries the last valid one is 4.
            if (!parse(client, place) || place >= read.count)
                return {};
            read.client = place;
        }
        if (!number(folders) || folders > read.count)
            return {};
        for (std::size_t i = 0; i < folders; ++i) {
            std::size_t place = 0;
            std::string_view name;
            // A name must be a single path component, so that joined to its folder's path it
            // cannot lead out of that folder.
            if (!number(place) || place >= read.count || !field(name) || name.empty() ||
                name == "." || name == ".." || name.find('/') != std::string_view::npos)
                return {};
            read.folders.emplace_back(place, std::string(name));
        }
        // `fresh` stays false, which marks the folder as remembered and not read from disk.
        read.done = read.exists = read.opened = read.whole = true;
        // Should a path occur twice, emplace keeps the first.
        memory.emplace(std::string(path), std::move(read));
    }
    return memory;
}

} // namespace app
