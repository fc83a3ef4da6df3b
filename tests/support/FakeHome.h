#pragma once
// A home folder for one test, in a temporary folder: HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME
// point into it while the object lives, and client folders are planted in it as a player's Wine
// prefixes hold them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

class FakeHome
{
public:
    FakeHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "krl-home-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = std::filesystem::canonical(pattern).string();
        keep(0, "HOME", path_);
        keep(1, "XDG_CONFIG_HOME", path_ + "/.config");
        keep(2, "XDG_CACHE_HOME", path_ + "/.cache");
    }
    ~FakeHome()
    {
        for (int i = 0; i < 3; ++i) {
            if (previous_[i].second)
                setenv(previous_[i].first.c_str(), previous_[i].second->c_str(), 1);
            else
                unsetenv(previous_[i].first.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FakeHome(const FakeHome &) = delete;
    FakeHome &operator=(const FakeHome &) = delete;

    const std::string &path() const { return path_; }
    std::string operator/(const std::string &relative) const { return path_ + '/' + relative; }

    // A client folder at `relative`: its folders made, VKR.exe in it (a copy of `program`, or a
    // few bytes). Its absolute path.
    std::string plantClient(const std::string &relative, const std::string &program = {}) const
    {
        const std::string folder = *this / relative;
        std::filesystem::create_directories(folder);
        if (program.empty())
            std::ofstream(folder + "/VKR.exe") << "MZ";
        else
            std::filesystem::copy_file(program, folder + "/VKR.exe");
        return folder;
    }

private:
    void keep(int index, const char *name, const std::string &value)
    {
        auto &slot = previous_[index];
        slot.first = name;
        if (const char *old = std::getenv(name))
            slot.second = std::make_unique<std::string>(old);
        setenv(name, value.c_str(), 1);
    }

    std::string path_;
    std::pair<std::string, std::unique_ptr<std::string>> previous_[3];
};
