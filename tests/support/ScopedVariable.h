#pragma once
// An environment variable set (or unset) for as long as the object lives, then put back as it was.
#include <cstdlib>
#include <optional>
#include <string>

class ScopedVariable
{
public:
    ScopedVariable(std::string name, const std::optional<std::string> &value)
        : name_(std::move(name))
    {
        if (const char *old = std::getenv(name_.c_str()))
            previous_ = old;
        set(value);
    }
    ~ScopedVariable() { set(previous_); }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

    void set(const std::optional<std::string> &value)
    {
        if (value)
            setenv(name_.c_str(), value->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> previous_;
};
